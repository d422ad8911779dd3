/*
 * Builds the notification page in two steps. makeContentView lays out the master switch and the
 * upcoming and test buttons in a vertical stack. viewDidLoad then fetches the registered
 * schedulers and inserts one row per scheduler above those controls. The schedulers and switches
 * vectors run in parallel, and each switch's "tag" property holds its index into both. update, run
 * on every appearance, translates the texts again and reloads the master flag from user defaults
 * and each scheduler's enabled state. The master switch writes the defaults key and starts an
 * update pass over the pending requests; the test button reschedules those requests.
 */
#include "screens/settings/NotificationSettingsViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/services/DebugMode.h"
#include "events/NotificationSchedulers.h"
#include "events/NotificationUpdate.h"
#include "foundation/Bundle.h"
#include "foundation/Localization.h"
#include "platform/DefaultsAccess.h"
#include "platform/LocalNotificationCenter.h"
#include "screens/NotificationBrowserViewController.h"
#include "screens/settings/TintedRow.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/StackView.h"
#include "ui/kit/Switch.h"

namespace orvella {

namespace {

// The fixed width and height of a scheduler's picture, in pixels.
constexpr int kThumbnailSize = 36;

// A scheduler's picture: among the bundle's images, else among the catalogue icons.
QImage schedulerPicture(const std::string& name) {
    // An empty name yields a null image instead of a lookup.
    if (name.empty()) return {};
    // The catalogue path is used only when the plain images folder lacks the file and the
    // catalogue has it; in every other case the plain name is loaded.
    if (!bundleResource("images/" + name, "png") && bundleResource("images/catalog/" + name, "png"))
        return ui::imageNamed("catalog/" + name);
    return ui::imageNamed(name);
}

// Fetches the pending requests and hands them to the update pass.
void runUpdatePass() {
    auto center = LocalNotificationCenter::current();
    // With no current notification center, the pass is skipped.
    if (!center) return;
    center->getPendingRequests([](std::vector<NotificationRequest> pending) {
        // Runs in the completion callback, so the pass happens after the pending requests arrive,
        // not before this function returns.
        updateNotificationsOnMainQueue(std::move(pending), {});
    });
}

} // namespace

NotificationSettingsViewController::NotificationSettingsViewController() = default;

QWidget* NotificationSettingsViewController::makeContentView() {
    // The page tints every switch on it with the palette.
    content_ = new TintedRow();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignTop);
    TintedRow* content = content_;

    stackView = new ui::StackView(content);
    stackView->setAxis(ui::StackView::Axis::vertical);
    stackView->setSpacing(14);
    column->addWidget(stackView);

    auto* masterRow = new ui::View(stackView);
    auto* masterLayout = new QHBoxLayout(masterRow);
    masterLayout->setContentsMargins(0, 8, 0, 0);
    auto* masterLabel = new Label("All Notifications", masterRow);
    masterLabel->setObjectName("notificationLabel");
    QFont font = masterLabel->font();
    font.setPointSizeF(20);
    font.setBold(true);
    masterLabel->setFont(font);
    notificationSwitch = new ui::Switch(masterRow);
    // Registering the switch with the page lets the palette tint reach it.
    content_->addTinted(notificationSwitch);
    ui::Switch* master = notificationSwitch;
    notificationSwitch->addAction(ui::ControlEvent::valueChanged,
                                  [this, master] { notificationSwitchedWithSender(*master); });
    masterLayout->addWidget(masterLabel, 1);
    masterLayout->addWidget(notificationSwitch);
    // The master row goes in first, followed by the two buttons; viewDidLoad later inserts the
    // scheduler rows ahead of them.
    stackView->addArrangedSubview(masterRow);

    upcomingButton = new Button(stackView);
    upcomingButton->addAction(ui::ControlEvent::touchUpInside, [this] { upcomingNotificationsTapped(); });
    stackView->addArrangedSubview(upcomingButton);

    testButton = new Button(stackView);
    testButton->addAction(ui::ControlEvent::touchUpInside, [this] { testNotificationsWithSender(); });
    stackView->addArrangedSubview(testButton);
    return content;
}

void NotificationSettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    schedulers = notificationSchedulers();
    // Visibility is decided once on load, so turning debug mode on later does not show the button
    // until the page is rebuilt.
    testButton->setHidden(!DebugMode::shared().enabled());
    for (std::size_t i = 0; i < schedulers.size(); ++i) {
        NotificationScheduler* scheduler = schedulers[i];
        auto* row = new ui::StackView(stackView);
        row->setAxis(ui::StackView::Axis::horizontal);
        row->setSpacing(8);

        auto* picture = new ui::ImageView(row);
        picture->setImage(schedulerPicture(scheduler->thumbnail()));
        picture->setFixedSize(kThumbnailSize, kThumbnailSize);
        row->addArrangedSubview(picture);

        auto* title = new Label(scheduler->title(), row);
        QFont font = title->font();
        font.setPointSizeF(20);
        title->setFont(font);
        title->setMinimumWidth(0);
        title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        title->localize();
        row->addArrangedSubview(title);

        auto* sw = new ui::Switch(row);
        content_->addTinted(sw);
        // Stores the index that switchChangedWithSw reads back. For example, the third scheduler's
        // switch gets tag 2 and drives schedulers[2].
        sw->setProperty("tag", int(i));
        sw->setOn(scheduler->isEnabled());
        sw->addAction(ui::ControlEvent::valueChanged, [this, sw] { switchChangedWithSw(*sw); });
        row->addArrangedSubview(sw);
        switches.push_back(sw);

        // Inserting at i keeps the scheduler rows in registry order above the master row. With two
        // schedulers the order is: row 0, row 1, master, upcoming, test.
        stackView->insertArrangedSubview(row, int(i));
    }
}

void NotificationSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    update();
}

void NotificationSettingsViewController::localize() {
    setTitle(localizedString("Notifications"));
    // Before the view loads, only the title can change, because the buttons do not exist yet.
    if (!isViewLoaded()) return;
    upcomingButton->setTitle(localizedString("Upcoming Notifications"));
    testButton->setTitle(localizedString("Test Notifications"));
    // Every themed Label in the view is translated again, including the master caption and each
    // scheduler title.
    for (auto* label : view()->findChildren<Label*>())
        label->localize();
}

void NotificationSettingsViewController::update() {
    localize();
    // A missing defaults key counts as enabled.
    notificationSwitch->setOn(userDefaultsBool(kNotificationsEnabledKey).value_or(true));
    // Bounded by both sizes, so a mismatch between the vectors cannot index past either one.
    for (std::size_t i = 0; i < schedulers.size() && i < switches.size(); ++i)
        switches[i]->setOn(schedulers[i]->isEnabled());
}

void NotificationSettingsViewController::switchChangedWithSw(ui::Switch& sw) {
    const int index = sw.property("tag").toInt();
    // A tag outside the schedulers' range is ignored.
    if (index < 0 || std::size_t(index) >= schedulers.size()) return;
    schedulers[std::size_t(index)]->setIsEnabled(sw.isOn());
}

void NotificationSettingsViewController::upcomingNotificationsTapped() {
    // Does nothing when the page is not inside a navigation controller.
    if (auto* navigation = navigationController())
        navigation->pushViewController(std::make_shared<NotificationBrowserViewController>(), true);
}

void NotificationSettingsViewController::notificationSwitchedWithSender(ui::Switch& sender) {
    // The flag is stored before the pass starts, so it is already saved when the pass runs.
    setUserDefaultsValue(Value(sender.isOn()), kNotificationsEnabledKey);
    runUpdatePass();
}

void NotificationSettingsViewController::testNotificationsWithSender() {
    auto center = LocalNotificationCenter::current();
    if (!center) return;
    center->getPendingRequests([center](std::vector<NotificationRequest> pending) {
        // Every pending request is rescheduled 60 seconds out. The callback captures center so it
        // can pass the same center along.
        reschedulePendingRequestsOnMainQueue(center, std::move(pending), 60.0);
    });
}

} // namespace orvella
