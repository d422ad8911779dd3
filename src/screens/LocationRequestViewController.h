#pragma once
// The first onboarding step: explains why the application wants the device's location and asks for it.
// On the desktop the question is asked by an alert of this screen (allow or not); whatever the answer,
// the notification request screen follows on the same navigation stack. When the question was answered
// before, continue leads on at once.

#include <string>

#include "platform/LocationAuthorization.h"
#include "platform/NotificationCenter.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class Button;
class Label;
} // namespace ui

class LocationRequestViewController : public ui::ViewController {
public:
    LocationRequestViewController();
    ~LocationRequestViewController() override;

    ui::Label* appNameLabel = nullptr;
    ui::Button* continueButton = nullptr;
    ui::Label* messageLabel = nullptr;

    // "chevron-left" in a right-to-left layout, else "chevron-right".
    const std::string& continueImageName() const { return continueImageName_; }

    void nextTapped();
    // The authorisation changed while the screen is shown: any answer leads on.
    void locationManagerDidChangeAuthorizationStatus(LocationAuthorizationStatus status);
    void nextScreen();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void askForPermission();
    std::string continueImageName_;
    NotificationCenter::Token observer_ = 0;
};

} // namespace orvella
