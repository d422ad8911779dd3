#include "screens/AlmanacViewController.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/services/AnalyticsClient.h"
#include "app/services/SoundPlayer.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "astro/ZoneNote.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/NumberFormatter.h"
#include "foundation/Time.h"
#include "screens/AlmanacPictures.h"
#include "screens/MoonPhaseViewController.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/DatePickerViewController.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Button.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/StackView.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// Altitudes of the Sun's centre at the three twilights. Rises and sets use each object's own almanac
// altitude (CelestialObject::almanacHorizonAltitudeAtTime).
constexpr double kCivilAltitude = -0.10471975511965978;       // -6 degrees
constexpr double kNauticalAltitude = -0.20943951023931956;    // -12 degrees
constexpr double kAstronomicalAltitude = -0.3141592653589793; // -18 degrees

const QColor kValueColour(211, 211, 211);

ui::Label* makeLabel(QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new ui::Label(parent);
    label->setTextColor(kValueColour);
    label->setAlignment(alignment);
    return label;
}

} // namespace

// The static texts of the layout with their translation keys, re-applied by localize.
struct AlmanacViewController::Captions {
    std::vector<std::pair<ui::Label*, std::function<std::string()>>> labels;
    void add(ui::Label* label, std::function<std::string()> text) {
        labels.emplace_back(label, std::move(text));
    }
};

std::function<void()>& AlmanacViewController::openedHandler() {
    static std::function<void()> handler = [] { AnalyticsClient::shared().sendOpenedAlmanac(); };
    return handler;
}

AlmanacViewController::AlmanacViewController() : captions_(std::make_unique<Captions>()) {}
AlmanacViewController::~AlmanacViewController() = default;

void AlmanacViewController::loadView() {
    auto* root = new ui::View();
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    scrollView = new QScrollArea(root);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setWidgetResizable(true); // the content is as wide as the screen
    // The page and its viewport paint nothing: the screen's background shows through.
    scrollView->setStyleSheet("QScrollArea { background: transparent; }");
    scrollView->viewport()->setAutoFillBackground(false);
    rootLayout->addWidget(scrollView);
    contentView = new ui::View();
    auto* column = new QVBoxLayout(contentView);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    // The day: yesterday, the date (opens the picker), tomorrow.
    auto* dayRow = new QHBoxLayout();
    yesterdayButton = new ui::Button(contentView);
    yesterdayButton->setTitle("<");
    yesterdayButton->setAccessibilityLabel(localizedString("Previous day"));
    dateButton = new ui::Button(contentView);
    dateLabel = makeLabel(dateButton, Qt::AlignCenter);
    auto* dateButtonLayout = new QHBoxLayout(dateButton);
    dateButtonLayout->setContentsMargins(0, 0, 0, 0);
    dateButtonLayout->addWidget(dateLabel);
    dateLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    dateButton->setMinimumHeight(32);
    tomorrowButton = new ui::Button(contentView);
    tomorrowButton->setTitle(">");
    tomorrowButton->setAccessibilityLabel(localizedString("Next day"));
    dayRow->addWidget(yesterdayButton);
    dayRow->addWidget(dateButton, 1);
    dayRow->addWidget(tomorrowButton);
    column->addLayout(dayRow);

    // The Moon: its picture (opens the lunar calendar) beside phase, age and lit fraction.
    auto* moonRow = new QHBoxLayout();
    moonPhaseButton = new ui::Button(contentView);
    moonPhaseButton->setFixedSize(96, 96);
    moonPhaseButton->setAccessibilityLabel(localizedString("Lunar Calendar"));
    moonPhaseImageView = new ui::ImageView(QImage(), moonPhaseButton);
    moonPhaseImageView->setGeometry(0, 0, 96, 96);
    moonPhaseImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    moonRow->addWidget(moonPhaseButton);
    auto* moonGrid = new QGridLayout();
    auto addRow = [&](QGridLayout* grid, int row, std::function<std::string()> key, ui::Label*& value) {
        auto* caption = makeLabel(contentView);
        captions_->add(caption, std::move(key));
        value = makeLabel(contentView, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
    };
    addRow(
        moonGrid, 0, [] { return localizedString("Phase"); }, moonPhaseValue);
    addRow(
        moonGrid, 1, [] { return localizedString("Age"); }, moonAgeValue);
    addRow(
        moonGrid, 2, [] { return localizedString("Illumination"); }, moonIlluminationValue);
    moonRow->addLayout(moonGrid, 1);
    column->addLayout(moonRow);

    // The Sun.
    auto* sunGrid = new QGridLayout();
    addRow(
        sunGrid, 0, [] { return localizedString("Sunrise"); }, sunRiseValue);
    addRow(
        sunGrid, 1, [] { return localizedString("Transit"); }, transitValue);
    addRow(
        sunGrid, 2, [] { return localizedString("Sunset"); }, sunsetValue);
    addRow(
        sunGrid, 3, [] { return localizedString("Day length"); }, dayLengthValue);
    column->addLayout(sunGrid);

    // Twilight: dawn and dusk for each depth.
    auto* twilight = new QGridLayout();
    auto* dawnHeading = makeLabel(contentView, Qt::AlignRight | Qt::AlignVCenter);
    auto* duskHeading = makeLabel(contentView, Qt::AlignRight | Qt::AlignVCenter);
    captions_->add(dawnHeading, [] { return localizedString("Dawn"); });
    captions_->add(duskHeading, [] { return localizedString("Dusk"); });
    twilight->addWidget(dawnHeading, 0, 1);
    twilight->addWidget(duskHeading, 0, 2);
    auto addTwilight = [&](int row, std::function<std::string()> key, ui::Label*& dawn, ui::Label*& dusk) {
        auto* caption = makeLabel(contentView);
        captions_->add(caption, std::move(key));
        dawn = makeLabel(contentView, Qt::AlignRight | Qt::AlignVCenter);
        dusk = makeLabel(contentView, Qt::AlignRight | Qt::AlignVCenter);
        twilight->addWidget(caption, row, 0);
        twilight->addWidget(dawn, row, 1);
        twilight->addWidget(dusk, row, 2);
    };
    addTwilight(
        1, [] { return localizedString("Civil twilight"); }, civilTwilightDawn, civilTwilightDusk);
    addTwilight(
        2, [] { return localizedString("Nautical twilight"); }, nauticalTwilightDawn, nauticalTwilightDusk);
    addTwilight(
        3, [] { return localizedString("Astronomical twilight"); }, astronomicalTwilightDawn,
        astronomicalTwilightDusk);
    column->addLayout(twilight);

    // The planet table: four columns, each headed by its caption.
    auto* table = new QHBoxLayout();
    auto addColumn = [&](std::function<std::string()> key, Qt::Alignment alignment, ui::StackView*& stack) {
        stack = new ui::StackView(contentView);
        stack->setAxis(ui::StackView::Axis::vertical);
        stack->setSpacing(4);
        auto* heading = makeLabel(stack, alignment);
        captions_->add(heading, std::move(key));
        stack->addArrangedSubview(heading);
        // The rows sit in a body of their own under the heading, so they can be rebuilt freely.
        auto* body = new ui::View();
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->setSpacing(4);
        stack->addArrangedSubview(body);
        table->addWidget(stack, 1);
    };
    addColumn([] { return localizedString("Object"); }, Qt::AlignLeft | Qt::AlignVCenter, planetNameStack);
    addColumn([] { return localizedString("Rise"); }, Qt::AlignRight | Qt::AlignVCenter, planetRiseStack);
    addColumn([] { return localizedString("Transit"); }, Qt::AlignRight | Qt::AlignVCenter,
              planetTransitStack);
    addColumn([] { return localizedString("Set"); }, Qt::AlignRight | Qt::AlignVCenter, planetSetStack);
    column->addLayout(table);
    column->addStretch(1);

    yesterdayButton->addAction(ui::ControlEvent::touchUpInside, [this] { selectYesterday(); });
    tomorrowButton->addAction(ui::ControlEvent::touchUpInside, [this] { selectTomorrow(); });
    dateButton->addAction(ui::ControlEvent::touchUpInside, [this] { dateButtonTapped(); });
    moonPhaseButton->addAction(ui::ControlEvent::touchUpInside, [this] { moonPhaseTapped(); });
    setView(root);
}

void AlmanacViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addCloseButton(shared_from_this());
    addBackground(view());
    scrollView->setWidget(contentView);
    // setWidget turns the content's fill on; it has no background of its own (the screen's shows through).
    contentView->setAutoFillBackground(false);
    // The formatters follow the locale and time zone in force when the screen is made.
    dayFormatter_ = DateFormatter::withStyles(DateFormatter::Style::longStyle, DateFormatter::Style::none);
    timeFormatter_ = DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    date = now();
}

void AlmanacViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setTitle(localizedString("Almanac"));
    localize();
    update();
    if (openedHandler()) openedHandler()();
}

void AlmanacViewController::localize() {
    for (auto& [label, text] : captions_->labels)
        label->setText(text());
    localizeView(view());
}

void AlmanacViewController::update() {
    if (!date || !isViewLoaded()) return;
    const double start = julianDate(startOfDay(*date));
    const double end = julianDate(startOfNextDay(*date));
    auto location = Location::current();
    updateSunWithLocation(*location, start, end);
    updateMoonPhaseImage();
    updatePlanetsWithLocation(*location, start, end);
}

void AlmanacViewController::dateChanged(Date newDate) {
    date = newDate;
    update();
}

void AlmanacViewController::changeDay(int n) {
    if (!date) return;
    // Noon of the shown day plus n days lands inside the wanted day even across a change of clocks.
    const Date noon{startOfDay(*date).secondsSinceReferenceDate + 12 * 3600.0};
    date = startOfDay(Date{noon.secondsSinceReferenceDate + n * kSecondsPerDay});
    update();
    // The system's key click, whatever the sound setting says.
    SoundPlayer::shared().playAlways("select");
}

void AlmanacViewController::selectYesterday() {
    changeDay(-1);
}

void AlmanacViewController::selectTomorrow() {
    changeDay(+1);
}

void AlmanacViewController::dateButtonTapped() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto picker = std::make_shared<DatePickerViewController>(
        date.value_or(now()), [weak](DatePickerViewController& chosen) {
            auto self = std::static_pointer_cast<AlmanacViewController>(weak.lock());
            if (!self || !chosen.date) return;
            self->date = chosen.date;
            self->update();
        });
    present(picker, true);
}

std::string AlmanacViewController::dayLengthText(CelestialObject& sun, const Location& location,
                                                 double rise) {
    // The daylight that begins with the day's sunrise lasts until the next sunset, whether that falls on
    // the same calendar day of this computer or not (a place far east of the computer's time zone sees
    // its sunset in the morning and its sunrise at night).
    if (rise == kNoDate) return "-";
    const double set = sun.almanacSetTimeAtLocation(location, rise, rise + 1);
    if (set == kNoDate) return "-";
    std::string length = durationString(set - rise);
    length.erase(0, length.find_first_not_of(' '));
    return length;
}

void AlmanacViewController::updateSunWithLocation(const Location& location, double start, double end) {
    dateLabel->setText(dayFormatter_->string(*date));
    auto sun = Star::getSun();
    // The computer's local times, with its zone named when the place lies in another.
    auto time = [&](double jd) {
        return withZoneNote(timeFormatter_->stringFromJulianDate(jd), location, jd);
    };
    if (!sun) {
        for (auto* label :
             {sunRiseValue, transitValue, sunsetValue, dayLengthValue, civilTwilightDawn, civilTwilightDusk,
              nauticalTwilightDawn, nauticalTwilightDusk, astronomicalTwilightDawn, astronomicalTwilightDusk})
            label->setText("-");
        return;
    }
    const double rise = sun->almanacRiseTimeAtLocation(location, start, end);
    const double set = sun->almanacSetTimeAtLocation(location, start, end);
    sunRiseValue->setText(time(rise));
    transitValue->setText(time(sun->transitTimeAtLocation(location, start, end)));
    sunsetValue->setText(time(set));
    dayLengthValue->setText(dayLengthText(*sun, location, rise));
    civilTwilightDawn->setText(time(sun->riseTimeAtLocation(location, kCivilAltitude, start, end)));
    civilTwilightDusk->setText(time(sun->setTimeAtLocation(location, kCivilAltitude, start, end)));
    nauticalTwilightDawn->setText(time(sun->riseTimeAtLocation(location, kNauticalAltitude, start, end)));
    nauticalTwilightDusk->setText(time(sun->setTimeAtLocation(location, kNauticalAltitude, start, end)));
    astronomicalTwilightDawn->setText(
        time(sun->riseTimeAtLocation(location, kAstronomicalAltitude, start, end)));
    astronomicalTwilightDusk->setText(
        time(sun->setTimeAtLocation(location, kAstronomicalAltitude, start, end)));
}

void AlmanacViewController::updateMoonPhaseImage() {
    auto moon = MovingObject::moon();
    if (!moon || !date) return;
    const double t = julianDate(*date);
    auto location = Location::current();
    const Vec3d observer = observerPositionAtTime(*location, t);
    moonPhaseImageView->setImage(
        almanac::imageFromPicture(moon->renderImage(false, Vec2d(192, 192), observer, Vec3d(0, 0, 1), t)));
    moonPhaseValue->setText(moon->phaseNameAtTime(t));
    const auto age = NumberFormatter::withSignificantDigits(3).platformString(moon->ageAtTime(t));
    moonAgeValue->setText(age.value_or("") + " " + localizedString("days"));
    char lit[32];
    std::snprintf(lit, sizeof lit, "%3.1f%%", 100 * moon->illuminatedFractionAtTime(t, *location));
    moonIlluminationValue->setText(lit);
}

void AlmanacViewController::updatePlanetsWithLocation(const Location& location, double start, double end) {
    std::vector<MovingObjectPtr> objects;
    if (MovingObject::moon()) objects.push_back(MovingObject::moon());
    for (const auto& planet : MovingObject::planets())
        if (planet && planet != MovingObject::homePlanet()) objects.push_back(planet);

    // The heading stays; the rows of the last update go.
    for (auto* stack : {planetNameStack, planetRiseStack, planetTransitStack, planetSetStack}) {
        QWidget* body = stack->arrangedSubviews().at(1);
        qDeleteAll(body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    }
    auto append = [](ui::StackView* stack, const std::string& text, Qt::Alignment alignment) {
        QWidget* body = stack->arrangedSubviews().at(1);
        auto* label = makeLabel(body, alignment);
        QFont font = label->font();
        font.setPointSizeF(17 * 0.75); // 17 points of the phone's screen
        font.setWeight(QFont::Normal);
        label->setFont(font);
        label->setText(text);
        body->layout()->addWidget(label);
    };
    // The computer's local times, with its zone named when the place lies in another.
    auto time = [&](double jd) {
        return withZoneNote(timeFormatter_->stringFromJulianDate(jd), location, jd);
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (const auto& object : objects) {
        append(planetNameStack, object->name(), Qt::AlignLeft | Qt::AlignVCenter);
        append(planetRiseStack, time(object->almanacRiseTimeAtLocation(location, start, end)), right);
        append(planetTransitStack, time(object->transitTimeAtLocation(location, start, end)), right);
        append(planetSetStack, time(object->almanacSetTimeAtLocation(location, start, end)), right);
    }
}

std::vector<std::array<std::string, 4>> AlmanacViewController::planetTableRows() const {
    std::vector<std::array<std::string, 4>> rows;
    const ui::StackView* stacks[4] = {planetNameStack, planetRiseStack, planetTransitStack, planetSetStack};
    for (int c = 0; c < 4; ++c) {
        if (!stacks[c]) return {};
        const auto labels =
            stacks[c]->arrangedSubviews().at(1)->findChildren<ui::Label*>(Qt::FindDirectChildrenOnly);
        rows.resize(std::max(rows.size(), std::size_t(labels.size())));
        for (qsizetype r = 0; r < labels.size(); ++r)
            rows[std::size_t(r)][std::size_t(c)] = labels[r]->text();
    }
    return rows;
}

void AlmanacViewController::moonPhaseTapped() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(std::make_shared<MoonPhaseViewController>(), true);
}

} // namespace orvella
