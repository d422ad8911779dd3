#pragma once
// The notification settings: the master switch of every sky-event notification, one row per registered
// scheduler (picture, title, switch), the list of upcoming notifications and, in debug mode only, a
// button that makes every pending notification fire a minute from now. Every change is stored at once and
// followed by an update pass, so the pending notifications follow the switches immediately.

#include <vector>

#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Button;
class NotificationScheduler;
class TintedRow;

namespace ui {
class StackView;
class Switch;
} // namespace ui

class NotificationSettingsViewController : public SettingsSubScreenViewController {
public:
    NotificationSettingsViewController();

    ui::Switch* notificationSwitch = nullptr;
    Button* upcomingButton = nullptr;
    Button* testButton = nullptr;
    ui::StackView* stackView = nullptr;
    // The schedulers shown, in registry order, and their switches in the same order.
    std::vector<NotificationScheduler*> schedulers;
    std::vector<ui::Switch*> switches;

    // A scheduler's switch: the scheduler at the switch's row stores its flag and asks for a pass.
    void switchChangedWithSw(ui::Switch& sw);
    // Pushes the list of upcoming notifications.
    void upcomingNotificationsTapped();
    // The master switch: stores "notificationsEnabled" and runs an update pass.
    void notificationSwitchedWithSender(ui::Switch& sender);
    // Reschedules every pending notification 60 s from now.
    void testNotificationsWithSender();

    void localize() override;
    void update() override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    TintedRow* content_ = nullptr;
};

} // namespace orvella
