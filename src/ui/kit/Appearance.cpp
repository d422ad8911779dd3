#include "ui/kit/Appearance.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QWidget>

#include "platform/NotificationCenter.h"
#include "platform/Styles.h"
#include "ui/kit/Label.h"

namespace orvella::ui {

bool nightVision() {
    return Styles::useRedMode();
}

namespace {

// The red of the same brightness: the larger of the red component and the luminance.
inline int redOf(int r, int g, int b) {
    return std::max(r, (r * 299 + g * 587 + b * 114 + 500) / 1000);
}

} // namespace

QColor shownColor(const QColor& color) {
    if (!nightVision() || !color.isValid()) return color;
    const QColor rgb = color.toRgb();
    return QColor(redOf(rgb.red(), rgb.green(), rgb.blue()), 0, 0, rgb.alpha());
}

QImage shownImage(const QImage& image) {
    if (!nightVision() || image.isNull()) return image;
    // Premultiplied components keep their proportions, so the red of a premultiplied pixel is the
    // premultiplied red.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(redOf(qRed(p), qGreen(p), qBlue(p)), 0, 0, qAlpha(p));
        }
    }
    return out;
}

QPalette shownPalette(const QPalette& palette) {
    QPalette out = palette;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g)
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            out.setColor(group, role, shownColor(palette.color(group, role)));
        }
    return out;
}

namespace {

constexpr const char* kPlainPalette = "orvellaPlainPalette";
constexpr const char* kShownPalette = "orvellaShownPalette";

// A palette a widget set for itself (a background, a text colour) in the look of the moment. The
// palette as the widget's code set it is kept, so the normal look comes back exactly.
void showOwnPalette(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_SetPalette)) return;
    if (auto* label = dynamic_cast<Label*>(widget)) {
        label->setTextColor(label->textColor());
        return;
    }
    const QVariant shown = widget->property(kShownPalette);
    // Unless the widget's code set a palette of its own since, the plain one is the one kept.
    QPalette plain = shown.isValid() && shown.value<QPalette>() == widget->palette()
                         ? widget->property(kPlainPalette).value<QPalette>()
                         : widget->palette();
    const QPalette now = nightVision() ? shownPalette(plain) : plain;
    widget->setProperty(kPlainPalette, QVariant::fromValue(plain));
    widget->setProperty(kShownPalette, QVariant::fromValue(now));
    if (now != widget->palette()) widget->setPalette(now);
}

void applyStyle() {
    static const QPalette base = QApplication::palette();
    QApplication::setPalette(shownPalette(base));
    for (QWidget* widget : QApplication::allWidgets()) {
        showOwnPalette(widget);
        widget->update();
    }
}

// Widgets made while night vision is on take it when they are first shown.
class PolishFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Polish && nightVision() && object->isWidgetType())
            showOwnPalette(static_cast<QWidget*>(object));
        return false;
    }
};

} // namespace

void followStyle() {
    static bool following = false;
    if (following || !qApp) return;
    following = true;
    // For the life of the process: the palette follows the style as long as there is an interface.
    NotificationCenter::shared().addObserver(Styles::styleChanged(),
                                             [](const std::string&, const Value&) { applyStyle(); });
    qApp->installEventFilter(new PolishFilter(qApp));
    applyStyle();
}

} // namespace orvella::ui
