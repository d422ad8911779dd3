#pragma once
// An on/off switch. A user's flip sends valueChanged; setting the state in code sends nothing.

#include <QAbstractButton>
#include <QColor>

#include "ui/kit/Control.h"

namespace orvella::ui {

class Switch : public QAbstractButton, public Control {
public:
    // The toolkit's target-action (not QWidget's QAction list).
    using Control::addAction;

    explicit Switch(QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);

    void setOnTintColor(const QColor& color);
    QColor onTintColor() const { return onTint_; }

    // The natural size of a switch.
    QSize sizeHint() const override { return {51, 31}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor onTint_{52, 199, 89};
};

} // namespace orvella::ui
