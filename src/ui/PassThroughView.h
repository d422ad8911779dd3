#pragma once
// An overlay that takes touches only on its subviews; elsewhere they fall through to the views behind.

#include <QPoint>

#include "ui/kit/View.h"

namespace orvella {

class PassThroughView : public ui::View {
public:
    explicit PassThroughView(QWidget* parent = nullptr);

    // True when the frame of a visible subview contains the point (in this view's coordinates).
    bool pointInside(QPoint point) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The input region: the union of the subviews' frames.
    void updateInputRegion();
};

} // namespace orvella
