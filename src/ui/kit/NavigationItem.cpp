#include "ui/kit/NavigationItem.h"

namespace orvella::ui {

BarButtonItem::BarButtonItem(std::string title, Style style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(QImage image, Style style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

void BarButtonItem::trigger() {
    if (action_) action_(*this);
}

void NavigationItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::changed() {
    if (onChange_) onChange_();
}

} // namespace orvella::ui
