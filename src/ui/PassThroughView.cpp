#include "ui/PassThroughView.h"

#include <QChildEvent>
#include <QEvent>
#include <QRegion>

namespace orvella {

PassThroughView::PassThroughView(QWidget* parent) : ui::View(parent) {
    updateInputRegion();
}

bool PassThroughView::pointInside(QPoint point) const {
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden() && w->geometry().contains(point))
            return true;
    return false;
}

bool PassThroughView::event(QEvent* event) {
    bool result = ui::View::event(event);
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
        updateInputRegion();
        break;
    case QEvent::ChildRemoved:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        updateInputRegion();
        break;
    default:
        break;
    }
    return result;
}

bool PassThroughView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched->parent() == this) updateInputRegion();
        break;
    default:
        break;
    }
    return false;
}

void PassThroughView::updateInputRegion() {
    QRegion region;
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden()) region += w->geometry();
    // Qt reads an empty mask as "no mask": with nothing to hit, the view ignores the mouse altogether.
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    if (!region.isEmpty()) setMask(region);
}

} // namespace orvella
