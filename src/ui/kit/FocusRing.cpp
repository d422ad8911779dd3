#include "ui/kit/FocusRing.h"

#include <algorithm>

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "ui/kit/Appearance.h"
#include "ui/kit/Button.h"
#include "ui/kit/Layer.h"

namespace orvella::ui {

namespace {

constexpr const char* kNoRing = "orvellaNoFocusRing";
constexpr double kRingWidth = 2;

// The ring: a child of the focused control laid over all of it, drawing only its outline and letting
// every press through.
class Ring : public QWidget {
public:
    explicit Ring(QWidget* target) : QWidget(target) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(target->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QWidget* target = parentWidget();
        if (!target) return;
        const Layer layer = layerOf(target);
        // Inside the control's own border, with a gap, so that a round button's rim does not hide it.
        const double border = layer.borderColor ? layer.borderWidth : 0;
        const double inset = border > 0 ? border + 1.5 + kRingWidth / 2 : kRingWidth / 2 + 0.5;
        QColor colour = target->palette().color(QPalette::Highlight);
        if (auto* button = dynamic_cast<Button*>(target)) colour = button->tintColor();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(shownColor(colour), kRingWidth));
        painter.setBrush(Qt::NoBrush);
        const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        const double radius = layer.cornerRadius > 0 ? std::max(layer.cornerRadius - inset, 2.0) : 4.0;
        painter.drawRoundedRect(r, radius, radius);
    }
};

class FocusRings : public QObject {
public:
    QPointer<QWidget> target;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (watched == target) clear();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            // The mouse is back: no rings until the keyboard moves the focus again.
            if (keyboard_) {
                keyboard_ = false;
                clear();
            }
            break;
        case QEvent::Resize:
            if (watched == target && ring_) ring_->setGeometry(target->rect());
            break;
        case QEvent::ChildAdded:
            // A part the control adds later (a field's clear button) stays beneath the ring.
            if (watched == target && ring_ && static_cast<QChildEvent*>(event)->child() != ring_.data())
                ring_->raise();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void focusIn(QWidget* widget, Qt::FocusReason reason) {
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            keyboard_ = true;
        clear();
        // Only controls: a page or a container given the focus by the program has none to show.
        if (!keyboard_ || widget->property(kNoRing).toBool() || widget->isWindow() ||
            (widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            return;
        target = widget;
        ring_ = new Ring(widget);
    }
    void clear() {
        if (ring_) {
            ring_->hide();
            ring_->deleteLater();
        }
        ring_ = nullptr;
        target = nullptr;
    }

    bool keyboard_ = false;
    QPointer<Ring> ring_;
};

QPointer<FocusRings> gRings;

} // namespace

void showFocusRings() {
    if (gRings || !qApp) return;
    gRings = new FocusRings();
    gRings->setParent(qApp);
    qApp->installEventFilter(gRings);
}

void setShowsFocusRing(QWidget* widget, bool shows) {
    widget->setProperty(kNoRing, !shows);
}

QWidget* focusRingTarget() {
    return gRings ? gRings->target.data() : nullptr;
}

} // namespace orvella::ui
