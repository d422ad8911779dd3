/*
 * Time sub-screen: three switch rows, date and time pickers with captions, and a Julian-date
 * label, all bound to the shared sky view controller. update reads the sky's time-panel and now
 * flags, asks it to updateDate, and shows its Julian date in the pickers and label. A repeating
 * one-second timer calls update while the screen is shown; it starts in viewWillAppear and stops
 * in viewWillDisappear and the destructor. Picker changes turn the now switch off before moving
 * the sky to the picked instant.
 */
#include "screens/settings/TimeSettingsViewController.h"

#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "foundation/NumberFormatter.h"
#include "foundation/Time.h"
#include "platform/Timer.h"
#include "screens/settings/SettingsRows.h"
#include "ui/Label.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/Switch.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// Seconds between refreshes of the shown time while the screen is visible.
constexpr double kRefreshInterval = 1.0;

// A caption on the left and a control on the right.
Label* addRow(QVBoxLayout* column, QWidget* parent, QWidget* control) {
    auto* row = new ui::View(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new Label(row);
    QFont font = caption->font();
    font.setPointSizeF(15);
    caption->setFont(font);
    // Stretch 1 gives the caption all spare width, which pushes the control to the right edge.
    layout->addWidget(caption, 1);
    // The control is made without a parent and is re-parented into the row here.
    control->setParent(row);
    layout->addWidget(control);
    column->addWidget(row);
    return caption;
}

ui::DatePicker* makePicker(ui::DatePicker::Mode mode) {
    auto* picker = new ui::DatePicker();
    picker->setMode(mode);
    picker->setTextColor(Qt::white);
    picker->setFieldColor(QColor(30, 30, 44));
    picker->setMinimumWidth(160);
    return picker;
}

} // namespace

TimeSettingsViewController::TimeSettingsViewController() = default;

TimeSettingsViewController::~TimeSettingsViewController() {
    // A timer still scheduled when the screen is destroyed is stopped; its weak reference would
    // make any later tick skip the refresh anyway.
    if (timer) timer->invalidate();
}

QWidget* TimeSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    QWidget* content = makeColumn(&column);

    timeScrollSwitch = addSwitchRow(column, "Time Control").control;
    timeScrollSwitch->addAction(ui::ControlEvent::valueChanged, [this] { switchTimeScroll(); });

    useCurrentTimeSwitch = addSwitchRow(column, "Use Current Time").control;
    // Each handler captures its own control pointer, so it passes the control that fired.
    ui::Switch* current = useCurrentTimeSwitch;
    useCurrentTimeSwitch->addAction(ui::ControlEvent::valueChanged,
                                    [this, current] { switchUseCurrentTimeWithSw(*current); });

    useGMTSwitch = addSwitchRow(column, "Greenwich Time").control;
    ui::Switch* gmt = useGMTSwitch;
    useGMTSwitch->addAction(ui::ControlEvent::valueChanged, [this, gmt] { useGMTChangedWithSender(*gmt); });

    datePicker = makePicker(ui::DatePicker::Mode::date);
    ui::DatePicker* date = datePicker;
    datePicker->addAction(ui::ControlEvent::valueChanged, [this, date] { dateChangedWithPicker(*date); });
    addRow(column, content, datePicker)->setTextKey("Date");

    timePicker = makePicker(ui::DatePicker::Mode::time);
    ui::DatePicker* time = timePicker;
    timePicker->addAction(ui::ControlEvent::valueChanged, [this, time] { dateChangedWithPicker(*time); });
    addRow(column, content, timePicker)->setTextKey("Time");

    // The label goes straight into the column, not into a row; useDateWithDate sets its text.
    julianDateLabel = new Label(content);
    julianDateLabel->setAlignment(Qt::AlignCenter);
    QFont font = julianDateLabel->font();
    font.setPointSizeF(18);
    julianDateLabel->setFont(font);
    column->addWidget(julianDateLabel);
    return content;
}

void TimeSettingsViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    // Fills the controls right after loading, so they hold the sky's state before the screen first
    // appears.
    update();
}

void TimeSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
    // An earlier timer is stopped first, so appearing twice never leaves two timers refreshing.
    if (timer) timer->invalidate();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Repeats every kRefreshInterval seconds; the weak reference lets the screen be freed while
    // the timer exists, and an expired reference simply skips the refresh.
    timer = Timer::scheduled(kRefreshInterval, true, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<TimeSettingsViewController>(weak.lock())) self->update();
    });
    // Refreshes at once instead of waiting a second for the first tick.
    update();
}

void TimeSettingsViewController::viewWillDisappear(bool animated) {
    SettingsSubScreenViewController::viewWillDisappear(animated);
    if (timer) timer->invalidate();
    // Dropping the pointer lets viewWillAppear and the destructor see that no timer is running.
    timer.reset();
}

void TimeSettingsViewController::localize() {
    setTitle(localizedString("Time"));
    // Before loading only the title is set; localizeView needs the loaded hierarchy.
    if (!isViewLoaded()) return;
    localizeView(view());
}

void TimeSettingsViewController::update() {
    auto sky = SkyViewController::shared();
    timeScrollSwitch->setOn(sky->hasTimeControl());
    useCurrentTimeSwitch->setOn(sky->nowFlag());
    // The sky's date is brought up to date before its Julian date is read and converted for the
    // pickers.
    sky->updateDate();
    useDateWithDate(dateFromJulianDate(sky->julianDate()));
}

std::string TimeSettingsViewController::julianDateText(double julianDate) {
    NumberFormatter formatter(NumberFormatter::Style::decimal);
    // No grouping, so 2460000.5 prints as "JD 2460000.500000", with the locale's decimal mark,
    // rather than with thousands separators.
    formatter.setUsesGroupingSeparator(false);
    formatter.setMinimumFractionDigits(6);
    formatter.setMaximumFractionDigits(6);
    // If formatting fails, a question mark appears in place of the number.
    return "JD " + formatter.string(julianDate).value_or("?");
}

void TimeSettingsViewController::useDateWithDate(Date date) {
    datePicker->setDate(date);
    timePicker->setDate(date);
    // The label reads the sky's Julian date, not the passed date; callers set the sky first so
    // both agree.
    julianDateLabel->setText(julianDateText(SkyViewController::shared()->julianDate()));
}

void TimeSettingsViewController::switchTimeScroll() {
    SkyViewController::shared()->toggleTimeControl();
}

void TimeSettingsViewController::switchUseCurrentTimeWithSw(ui::Switch& sw) {
    auto sky = SkyViewController::shared();
    if (sw.isOn()) {
        // Turning on jumps the sky and pickers to the present before the sky starts following the
        // clock; turning off leaves the instant where it is.
        const Date present = now();
        sky->setJulianDate(julianDate(present));
        useDateWithDate(present);
    }
    // Also selects or deselects the now button.
    sky->setNowFlag(sw.isOn());
}

void TimeSettingsViewController::dateChangedWithPicker(ui::DatePicker& picker) {
    // Switching off through the now handler also clears the sky's now flag, so the sky no longer
    // follows the clock when it takes the picked instant.
    useCurrentTimeSwitch->setOn(false);
    switchUseCurrentTimeWithSw(*useCurrentTimeSwitch);
    const Date picked = picker.date();
    SkyViewController::shared()->setJulianDate(julianDate(picked));
    useDateWithDate(picked);
}

void TimeSettingsViewController::useGMTChangedWithSender(ui::Switch& sender) {
    // The instant is read before the zone changes and set back afterwards, so both pickers show
    // the same moment in the new zone.
    const Date shown = datePicker->date();
    datePicker->setGreenwichTime(sender.isOn());
    timePicker->setGreenwichTime(sender.isOn());
    datePicker->setDate(shown);
    timePicker->setDate(shown);
}

} // namespace orvella
