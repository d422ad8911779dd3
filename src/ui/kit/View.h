#pragma once
// The toolkit's plain view: a widget that paints its layer (background, corners, border) and tells
// subclasses when it enters or leaves a window.

#include <QColor>
#include <QWidget>

#include "ui/kit/Layer.h"

class QEvent;

namespace orvella::ui {

// Decides, from a widget event, whether the widget has just entered or left a window: when it is shown
// for the first time and whenever it is moved to another parent.
bool isMoveToWindowEvent(QEvent* event, bool& notifiedOnce);

class View : public QWidget {
public:
    explicit View(QWidget* parent = nullptr);

    void setBackgroundColor(const std::optional<QColor>& color);
    std::optional<QColor> backgroundColor() const { return layerOf(this).backgroundColor; }
    // Opacity of the view and its subviews, 0...1.
    void setAlpha(double alpha);
    double alpha() const { return layerOf(this).alpha; }

protected:
    // Called when the view enters a window and again when it moves to another one.
    virtual void didMoveToWindow() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool notifiedOnce_ = false;
};

} // namespace orvella::ui
