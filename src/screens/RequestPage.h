#pragma once
// The layout the first-run request screens share: the application's name, a message and a "next" button
// with a chevron, centred on a plain page.

#include <functional>
#include <string>

#include <QImage>

namespace orvella {
namespace ui {
class Button;
class Label;
class View;
} // namespace ui

struct RequestPage {
    ui::View* root = nullptr;
    ui::Label* appNameLabel = nullptr;
    ui::Label* messageLabel = nullptr;
    ui::Button* continueButton = nullptr;
};

// Builds the page; a tap on the button calls `next`.
RequestPage makeRequestPage(std::function<void()> next);

// The bundle image of that name, or a drawn chevron when the bundle has none.
QImage requestChevron(const std::string& name, bool pointsLeft);

// The text with every "$APP_NAME" replaced by the application's name.
std::string withAppName(std::string text, const std::string& appName);

} // namespace orvella
