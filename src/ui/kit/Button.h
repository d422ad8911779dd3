#pragma once
// A push button: a title and/or a template image drawn in the tint colour, over its layer. Under the
// mouse it lightens; with the keyboard focus (Tab, never a click, which leaves the focus where it was) it
// shows the kit's focus ring (FocusRing), and Space presses it. A button with only an image shows its
// accessibility label as its tool tip.

#include <map>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QColor>
#include <QImage>

#include "foundation/AppStyle.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Control.h"
#include "ui/kit/Layer.h"

namespace orvella::ui {

enum class ControlState { normal, highlighted, disabled, selected };

class Button : public QAbstractButton, public Control {
public:
    // The toolkit's target-action (not QWidget's QAction list).
    using Control::addAction;

    explicit Button(QWidget* parent = nullptr);

    void setTitle(const std::string& title);
    std::string title() const { return text().toStdString(); }

    void setTitleColor(const QColor& color, ControlState state = ControlState::normal);
    // The title colour for the state (the normal one when the state has none).
    std::optional<QColor> titleColor(ControlState state = ControlState::normal) const;
    // In night vision the title shows this colour of the palette (with the title colour's alpha) instead
    // of the title colour in reds: for a title that would show as the same red as what is behind it (white
    // on a red fill) or too dark a red to stand out from the dark backgrounds. Null (the default) leaves
    // the title colour shown in reds.
    void setNightVisionTitleColor(Color AppStyle::*colour);

    void setTintColor(const QColor& color);
    QColor tintColor() const { return tintColor_; }

    // A template image: its shape is drawn in the tint colour.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    void setBackgroundColor(const std::optional<QColor>& color);
    std::optional<QColor> backgroundColor() const { return layerOf(this).backgroundColor; }

    QSize sizeHint() const override;

    // The words a screen reader says for the button; an image-only button shows them as its tool tip.
    void setAccessibilityLabel(const std::string& label);
    std::string accessibilityLabel() const { return accessibleName().toStdString(); }

    // The page's default button: Enter presses it (ViewController::performDefaultAction).
    void setIsDefault(bool isDefault) { isDefault_ = isDefault; }
    bool isDefault() const { return isDefault_; }

protected:
    virtual void didMoveToWindow() {}
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<ControlState, QColor> titleColors_;
    Color AppStyle::*nightVisionTitleColor_ = nullptr;
    QColor tintColor_ = systemTint();
    QImage image_;
    bool notifiedOnce_ = false;
    bool isDefault_ = false;
};

} // namespace orvella::ui
