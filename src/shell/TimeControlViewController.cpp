#include "shell/TimeControlViewController.h"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "astro/Location.h"
#include "foundation/Locale.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "shell/SkyClock.h"
#include "shell/TimeZonePlace.h"
#include "ui/Button.h"
#include "ui/QtConversion.h"
#include "ui/TimeControlComponentView.h"
#include "ui/View.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/Label.h"
#include "ui/kit/Layer.h"

namespace orvella {

namespace {

constexpr double kRefreshSeconds = 0.25;

// The moment of a Julian date to the millisecond, as the panel's calendar counts and shows it. A Julian
// date near today holds a moment only to about 40 µs (typed 10:00 is 09:59:59.99996), and a step from that
// stored value would keep its error and add the next one's: the hour's 1/24 day falls a third of the
// double's spacing short each time, 13 µs early per step. Taken to the millisecond first, every step
// starts from the moment shown and lands on its unit.
Date shownDate(double julianDate) {
    return Date{std::round(dateFromJulianDate(julianDate).secondsSinceReferenceDate * 1000) / 1000};
}

// The panel's own view: a themed background with a border.
class PanelView : public View {
public:
    using View::View;
    void applyStyle() override {
        ui::Layer layer = ui::layerOf(this);
        QColor background = toQColor(currentStyle().primaryDarker);
        background.setAlphaF(0.8f);
        QColor border = toQColor(currentStyle().primaryDark);
        border.setAlphaF(0.8f);
        layer.backgroundColor = background;
        layer.borderColor = border;
        layer.borderWidth = 1;
        layer.cornerRadius = 8;
        ui::setLayer(this, layer);
    }
};

// A field view that reports a click.
class TappableField : public TimeControlComponentView {
public:
    using TimeControlComponentView::TimeControlComponentView;
    std::function<void()> tapped;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (tapped && rect().contains(event->position().toPoint())) tapped();
    }
};

std::string formattingLocale() {
    auto locale = Translate::locale();
    return locale ? locale->identifier() : "";
}

} // namespace

std::optional<TimeControlViewController::Field> TimeControlViewController::fieldFromRaw(int raw) {
    if (raw < 0 || raw > 5) return std::nullopt;
    return Field(raw);
}

const char* TimeControlViewController::pattern(Field field) {
    static const char* const patterns[] = {"yyyy", "MMM", "dd EEE", "HH", "mm", "ss"};
    return patterns[int(field)];
}

double TimeControlViewController::playSpeed(Field field) {
    static const double speeds[] = {365.24219, 30, 1, 1.0 / 24, 1.0 / 1440, 1.0 / 86400};
    return speeds[int(field)];
}

CalendarUnit TimeControlViewController::unit(Field field) {
    static const CalendarUnit units[] = {CalendarUnit::year, CalendarUnit::month,  CalendarUnit::day,
                                         CalendarUnit::hour, CalendarUnit::minute, CalendarUnit::second};
    return units[int(field)];
}

TimeControlViewController::TimeControlViewController(std::shared_ptr<SkyClock> clock)
    : clock_(std::move(clock)) {}

TimeControlViewController::~TimeControlViewController() {
    stopTimer();
}

void TimeControlViewController::loadView() {
    auto* panel = new PanelView();
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    auto* fields = new QHBoxLayout();
    fields->setSpacing(4);
    for (Field f : allFields) {
        auto* container = new TappableField(panel);
        auto* inner = new QHBoxLayout(container);
        inner->setContentsMargins(6, 3, 6, 3);
        auto* label = new ui::Label(container);
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
        container->setLabel(label);
        container->tapped = [this, f] { selectField(f); };
        containers_.push_back(container);
        labels_.push_back(label);
        fields->addWidget(container, f == Field::day ? 2 : 1);
    }
    column->addLayout(fields);

    // The moment typed in full: a date and a time of day.
    auto* typed = new QHBoxLayout();
    typed->setSpacing(6);
    datePicker = new ui::DatePicker(panel);
    datePicker->setMode(ui::DatePicker::Mode::date);
    timePicker = new ui::DatePicker(panel);
    timePicker->setMode(ui::DatePicker::Mode::time);
    for (ui::DatePicker* picker : {datePicker, timePicker}) {
        picker->addAction(ui::ControlEvent::valueChanged, [this, picker] { dateChangedWithPicker(*picker); });
        typed->addWidget(picker, 1);
    }
    column->addLayout(typed);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    // The buttons show symbols: each says what it does when the pointer rests on it.
    auto add = [&](ui::Button* b, const char* title, const char* tip, std::function<void()> action) {
        b->setTitle(title);
        b->setAccessibilityLabel(localizedString(tip));
        b->addAction(ui::ControlEvent::touchUpInside, std::move(action));
        b->setMinimumWidth(36);
        buttons->addWidget(b);
    };
    rewindButton = new TimeControlButton(panel);
    fastForwardButton = new TimeControlButton(panel);
    lockButton = new Button(panel);
    add(new Button(panel), "−", "Step back", [this] { stepWithDelta(-1); });
    add(rewindButton, "◀◀", "Run backward", [this] { playBackward(); });
    stopButton = new Button(panel);
    add(stopButton, "■", "Stop", [this] { stop(); });
    add(fastForwardButton, "▶▶", "Run forward", [this] { playForward(); });
    add(new Button(panel), "+", "Step forward", [this] { stepWithDelta(+1); });
    buttons->addStretch(1);
    // The computer's zone, shown when the observer's place lies in another: the fields are its local time.
    zoneLabel = new ui::Label(panel);
    zoneLabel->setAlignment(Qt::AlignCenter);
    zoneLabel->hide();
    buttons->addWidget(zoneLabel);
    add(lockButton, "", "Lock to now", [this] { lock(); });
    add(new Button(panel), "✕", "Close", [this] { close(); });
    column->addLayout(buttons);
    setView(panel);
}

void TimeControlViewController::viewDidLoad() {
    datePicker->setTimeZone(timeZone);
    timePicker->setTimeZone(timeZone);
    selectField(Field::hour);
    setupStyle();
    setupFormatters();
    styleObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        Styles::styleChanged(), [this](const std::string&, const Value&) { setupStyle(); }));
    localize();
    updateGUI();
}

void TimeControlViewController::viewWillAppear(bool) {
    startTimer();
    updateGUI();
}

void TimeControlViewController::viewDidDisappear(bool) {
    // A closed panel costs nothing.
    stopTimer();
}

void TimeControlViewController::startTimer() {
    if (timer_ && timer_->isValid()) return;
    timer_ = Timer::scheduled(kRefreshSeconds, true, [this](Timer&) { updateGUI(); });
}

void TimeControlViewController::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void TimeControlViewController::setupStyle() {
    if (auto* panel = dynamic_cast<PanelView*>(view())) panel->applyStyle();
    const QColor bright = toQColor(currentStyle().primaryBright);
    for (std::size_t i = 0; i < labels_.size(); ++i)
        if (!containers_[i]->selected()) labels_[i]->setTextColor(bright);
    if (zoneLabel) zoneLabel->setTextColor(bright);
    for (ui::DatePicker* picker : {datePicker, timePicker}) {
        if (!picker) continue;
        picker->setTextColor(bright);
        picker->setFieldColor(toQColor(currentStyle().primaryDarker));
    }
}

void TimeControlViewController::setupFormatters() {
    formatters_.clear();
    for (Field f : allFields)
        formatters_.push_back(DateFormatter::withPattern(pattern(f), formattingLocale(), timeZone));
}

void TimeControlViewController::localize() {
    lockButton->setTitle(localizedString("Now"));
    if (!formatters_.empty()) setupFormatters();
}

void TimeControlViewController::updateGUI() {
    if (!isViewLoaded()) return;
    const bool locked = clock_->nowFlag();
    lockButton->setTitle((locked ? "☑ " : "☐ ") + localizedString("Now"));
    const Date date = shownDate(clock_->julianDate());
    // A year before AD 1 is written with its era ("0501 BC"), as the info bar and the date field write it.
    for (std::size_t i = 0; i < formatters_.size() && i < labels_.size(); ++i)
        labels_[i]->setText(formatters_[i]->string(date));
    datePicker->setDate(date);
    timePicker->setDate(date);
    const auto zone = timeZone.empty() ? otherZoneNote(*Location::current(), date) : std::nullopt;
    if (zone) zoneLabel->setText(*zone);
    zoneLabel->setVisible(zone.has_value());
    const double speed = clock_->deltaTimePerSecond();
    fastForwardButton->setActive(speed > 0);
    rewindButton->setActive(speed < 0);
}

void TimeControlViewController::selectField(Field f) {
    if (!containers_.empty()) containers_[std::size_t(field_)]->setSelected(false);
    field_ = f;
    if (!containers_.empty()) containers_[std::size_t(field_)]->setSelected(true);
}

void TimeControlViewController::setNowButtonSelected(bool selected) {
    if (nowButton) nowButton->setIsOn(selected);
}

void TimeControlViewController::stepWithDelta(int delta) {
    const Date date = shownDate(clock_->julianDate());
    clock_->setNowFlag(false);
    setNowButtonSelected(false);
    if (auto stepped = dateByAddingUnit(unit(field_), delta, date, timeZone))
        clock_->setJulianDate(orvella::julianDate(*stepped));
    updateGUI();
}

void TimeControlViewController::playForward() {
    clock_->setDeltaTimePerSecond(playSpeed(field_));
    clock_->setNowFlag(false);
    setNowButtonSelected(false);
    updateGUI();
}

void TimeControlViewController::playBackward() {
    clock_->setDeltaTimePerSecond(-playSpeed(field_));
    clock_->setNowFlag(false);
    setNowButtonSelected(false);
    updateGUI();
}

void TimeControlViewController::stop() {
    // Stopped means stopped: a sky locked to the clock would go on with it, so the lock goes too and the
    // sky stays at the moment shown.
    clock_->setNowFlag(false);
    setNowButtonSelected(false);
    clock_->setDeltaTimePerSecond(0);
    updateGUI();
}

void TimeControlViewController::dateChangedWithPicker(ui::DatePicker& picker) {
    clock_->setNowFlag(false);
    setNowButtonSelected(false);
    clock_->setJulianDate(orvella::julianDate(picker.date()));
    updateGUI();
}

void TimeControlViewController::lock() {
    const bool now = !clock_->nowFlag();
    clock_->setNowFlag(now);
    setNowButtonSelected(now);
    clock_->setDeltaTimePerSecond(0);
    updateGUI();
}

void TimeControlViewController::close() {
    if (closeAction) closeAction();
}

} // namespace orvella
