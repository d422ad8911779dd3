/*
 * Runs the Compass page. makeContentView builds the switch, the two-segment mode control, the
 * accuracy row and the note, and viewDidLoad drops the heading parts when there is no
 * magnetometer. localize writes the texts from the current key, and update copies the sky view's
 * tracking flag, the orientation's tracking mode and the heading accuracy into the controls.
 * Between viewDidAppear and viewWillDisappear a repeating timer calls update, and the controls
 * write straight into the shared sky view and orientation objects.
 */
#include "screens/settings/CompassSettingsViewController.h"

#include <cstdio>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/Orientation.h"
#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "platform/AppInfo.h"
#include "platform/LocationManager.h"
#include "platform/Timer.h"
#include "screens/settings/TintedRow.h"
#include "screens/settings/WrappedText.h"
#include "ui/Label.h"
#include "ui/kit/Label.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// In seconds; the timer in viewDidAppear repeats at this interval.
constexpr double kRefreshInterval = 1.0;

// A label in the palette's bright colour (red in night vision).
ui::Label* themedLabel(QWidget* parent, double points) {
    auto* label = new Label(parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    return label;
}

// Each search resumes after the text just inserted, so a replacement that contains the target is
// not replaced again; "Use $APP_NAME" with "Sky" gives "Use Sky".
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

CompassSettingsViewController::CompassSettingsViewController() = default;

CompassSettingsViewController::~CompassSettingsViewController() {
    // Stops a timer that is still running when the screen is destroyed.
    if (timer) timer->invalidate();
}

QWidget* CompassSettingsViewController::makeContentView() {
    // The page tints its switch and segmented control with the palette.
    auto* content = new TintedRow();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignTop);

    auto* switchRow = new ui::View(content);
    auto* switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 8, 0, 0);
    compassLabel = themedLabel(switchRow, 18);
    compassSwitch = new ui::Switch(switchRow);
    content->addTinted(compassSwitch);
    ui::Switch* sw = compassSwitch;
    compassSwitch->addAction(ui::ControlEvent::valueChanged, [this, sw] { switchCompass(*sw); });
    switchLayout->addWidget(compassLabel, 1);
    switchLayout->addWidget(compassSwitch);
    column->addWidget(switchRow);

    // Both segment titles start empty; localize fills them with High and Low.
    compassModeControl = new ui::SegmentedControl({"", ""}, content);
    content->addTinted(compassModeControl);
    ui::SegmentedControl* mode = compassModeControl;
    compassModeControl->addAction(ui::ControlEvent::valueChanged, [this, mode] { switchMode(*mode); });
    column->addWidget(compassModeControl);

    auto* accuracyRow = new ui::View(content);
    auto* accuracyLayout = new QHBoxLayout(accuracyRow);
    accuracyLayout->setContentsMargins(0, 0, 0, 0);
    accuracyTitleLabel = themedLabel(accuracyRow, 18);
    accuracyLabel = themedLabel(accuracyRow, 18);
    accuracyLayout->addWidget(accuracyTitleLabel, 1);
    accuracyLayout->addWidget(accuracyLabel);
    column->addWidget(accuracyRow);

    noteView = themedLabel(content, 15);
    keepWrappedHeight(noteView);
    // Rich text, because localize builds the note as two HTML paragraphs.
    noteView->setTextFormat(Qt::RichText);
    column->addWidget(noteView);
    return content;
}

void CompassSettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    if (!Orientation::shared().motionManager().isMagnetometerAvailable()) {
        // Without a magnetometer the caption key becomes Accelerometer and the accuracy and note
        // are hidden. localize runs at once so that the caption shows the new key.
        compassKey_ = "Accelerometer";
        accuracyLabel->setHidden(true);
        accuracyTitleLabel->setHidden(true);
        noteView->setHidden(true);
    }
    localize();
}

void CompassSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    update();
}

void CompassSettingsViewController::viewDidAppear(bool animated) {
    SettingsSubScreenViewController::viewDidAppear(animated);
    // Any earlier timer is stopped first, so only one repeating timer runs.
    if (timer) timer->invalidate();
    // Weak, so the timer's closure does not keep the screen alive; once the screen is gone a tick
    // does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    timer = Timer::scheduled(kRefreshInterval, true, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<CompassSettingsViewController>(weak.lock())) self->update();
    });
    // Updates at once instead of waiting for the first tick.
    update();
}

void CompassSettingsViewController::viewWillDisappear(bool animated) {
    SettingsSubScreenViewController::viewWillDisappear(animated);
    if (timer) timer->invalidate();
    timer.reset();
}

void CompassSettingsViewController::localize() {
    setTitle(localizedString("Compass"));
    if (!isViewLoaded()) return;
    compassLabel->setText(localizedString(compassKey_));
    accuracyTitleLabel->setText(localizedString("Accuracy"));
    compassModeControl->setTitleForSegment(localizedString("High"), 0);
    compassModeControl->setTitleForSegment(localizedString("Low"), 1);

    // Both parts are escaped after the app name is put in, so characters such as < or & in a
    // translation show as text and not as markup. The heading is centred and the body justified.
    const QString note = QString::fromStdString(localizedString("Note")).toHtmlEscaped();
    const std::string appName = localizedString(AppInfo::appName());
    const QString body =
        QString::fromStdString(replaceAll(localizedString("$COMPASS_NOTE"), "$APP_NAME", appName))
            .toHtmlEscaped();
    noteView->setText(
        ("<p align=\"center\">" + note + "</p><p align=\"justify\">" + body + "</p>").toStdString());
}

void CompassSettingsViewController::update() {
    compassSwitch->setOn(SkyViewController::shared()->trackingFlag);
    compassModeControl->setSelectedSegmentIndex(int(Orientation::shared().trackingMode));
    std::optional<double> accuracy;
    // Accuracy is read only while a heading is known; otherwise accuracyText shows -1.0°.
    if (LocationManager::shared().heading()) accuracy = LocationManager::shared().headingAccuracy();
    accuracyLabel->setText(accuracyText(accuracy));
}

std::string CompassSettingsViewController::accuracyText(std::optional<double> degrees) {
    char buffer[32];
    // 5.0 gives "5.0°"; no value gives "-1.0°".
    std::snprintf(buffer, sizeof buffer, "%.1f\xC2\xB0", degrees.value_or(-1.0));
    return buffer;
}

void CompassSettingsViewController::switchCompass(ui::Switch& sender) {
    SkyViewController::shared()->trackingFlag = sender.isOn();
}

void CompassSettingsViewController::switchMode(ui::SegmentedControl& sender) {
    // Index 1 gives low and any other index high. update selects the segment by the mode's integer
    // value, so the enum's order must match the segments.
    Orientation::shared().trackingMode =
        sender.selectedSegmentIndex() == 1 ? Orientation::TrackingMode::low : Orientation::TrackingMode::high;
}

} // namespace orvella
