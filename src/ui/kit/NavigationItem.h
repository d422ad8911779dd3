#pragma once
// What a screen shows in the navigation bar while it is on top: its title and its right-hand buttons.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

namespace orvella::ui {

class BarButtonItem {
public:
    enum class Style { plain, done };
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem(std::string title, Style style, Action action);
    BarButtonItem(QImage image, Style style, Action action);

    const std::string& title() const { return title_; }
    const QImage& image() const { return image_; }
    Style style() const { return style_; }
    // What the button is for, in words: its tool tip and accessible name (an image-only button needs it).
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    // What a tap does.
    void trigger();

private:
    std::string title_;
    QImage image_;
    std::string accessibilityLabel_;
    Style style_;
    Action action_;
};

class NavigationItem {
public:
    // The bar shows this title, or the screen's own title when this one is absent.
    void setTitle(std::optional<std::string> title);
    const std::optional<std::string>& title() const { return title_; }

    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);

    // Called after every change (the navigation bar refreshes itself).
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    void changed();
    std::optional<std::string> title_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::function<void()> onChange_;
};

} // namespace orvella::ui
