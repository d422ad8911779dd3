#pragma once
// A text label with a text colour and a layer. Text with emoji (a city's flag) falls back to the colour
// emoji font that the install script installs; in night vision such text is shown in reds like the rest.

#include <string>

#include <QColor>
#include <QLabel>

#include "foundation/AppStyle.h"

namespace orvella::ui {

// The font family of flags and other emoji ("Noto Color Emoji", Debian's fonts-noto-color-emoji).
extern const char* const kEmojiFamily;

class Label : public QLabel {
public:
    explicit Label(QWidget* parent = nullptr);

    void setText(const std::string& text);
    std::string text() const { return QLabel::text().toStdString(); }
    bool hasText() const { return !QLabel::text().isEmpty(); }

    // The colour as set; it is shown as ui::shownColor (red in night vision).
    void setTextColor(const QColor& color);
    QColor textColor() const { return textColor_; }
    // In night vision the text shows this colour of the palette (with the text colour's alpha) instead:
    // for text in a dim grey, whose red of the same brightness would hardly stand out from the dark
    // backgrounds. Null (the default) leaves the text colour shown in reds.
    void setNightVisionTextColor(Color AppStyle::*colour);

protected:
    virtual void didMoveToWindow() {}
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // In night vision, text with colours of its own (rich text, emoji) is drawn through an effect that
    // shows it in reds.
    bool needsNightVisionEffect() const;
    void updateNightVisionEffect();

    QColor textColor_{0, 0, 0};
    Color AppStyle::*nightVisionTextColor_ = nullptr;
    bool notifiedOnce_ = false;
};

} // namespace orvella::ui
