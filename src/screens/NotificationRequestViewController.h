#pragma once
// The onboarding step that asks for permission to send notifications. Continue makes the notification
// worker the centre's delegate, asks for authorisation and, whatever the answer, closes the onboarding.

#include <string>

#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class Button;
class Label;
} // namespace ui

class NotificationRequestViewController : public ui::ViewController {
public:
    NotificationRequestViewController();

    ui::Label* appNameLabel = nullptr;
    ui::Button* continueButton = nullptr;
    ui::Label* messageLabel = nullptr;

    // The image shown on the continue button: "chevron-left" in a right-to-left layout, else
    // "chevron-right".
    const std::string& continueImageName() const { return continueImageName_; }

    void nextTapped();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::string continueImageName_;
};

} // namespace orvella
