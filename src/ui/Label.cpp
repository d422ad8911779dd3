#include "ui/Label.h"

#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"

namespace orvella {

Label::Label(QWidget* parent) : ui::Label(parent) {}

Label::Label(const std::string& text, QWidget* parent) : ui::Label(parent) {
    setText(text);
    if (!text.empty()) textKey_ = text;
}

void Label::applyStyle() {
    setTextColor(toQColor(currentStyle().primaryBright));
}

void Label::localize() {
    setText(localizedString(textKey_));
}

void Label::didMoveToWindow() {
    observeStyle([this] { applyStyle(); });
    // On entering a window the label takes the palette's text colour itself, whatever applyStyle does.
    setTextColor(toQColor(currentStyle().primaryBright));
}

} // namespace orvella
