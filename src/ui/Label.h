#pragma once
// The themed label: primaryBright text, translated from the key it was made with.

#include <optional>
#include <string>

#include "ui/StyleObserver.h"
#include "ui/kit/Label.h"

namespace orvella {

class Label : public ui::Label, protected StyleObserver {
public:
    // A label without a key.
    explicit Label(QWidget* parent = nullptr);
    // A label laid out with this text, as a screen's designer places it: the text is also its key
    // (an empty text gives no key).
    explicit Label(const std::string& text, QWidget* parent = nullptr);

    const std::optional<std::string>& textKey() const { return textKey_; }
    void setTextKey(std::optional<std::string> key) { textKey_ = std::move(key); }

    // Text colour primaryBright.
    virtual void applyStyle();
    // Shows the key's text in the current language (every call translates from the key again).
    void localize();

protected:
    void didMoveToWindow() override;

private:
    std::optional<std::string> textKey_;
};

} // namespace orvella
