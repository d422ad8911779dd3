#include "screens/MeteorShowerDetailsViewController.h"

#include <cmath>
#include <ctime>

#include "astro/Location.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/Styles.h"
#include "screens/CalendarReminder.h"
#include "screens/CoordinatesViewController.h"
#include "screens/DetailsFormatting.h"
#include "screens/RiseSetViewController.h"
#include "sky/MeteorShowerCalendar.h"
#include "sky/SkyViewState.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"

namespace orvella {

namespace {

std::tm localParts(Date date) {
    std::time_t seconds =
        std::time_t(std::floor(date.secondsSinceReferenceDate + kUnixSecondsAtReferenceDate));
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// The local time of those calendar parts (out-of-range days roll over), or nothing.
std::optional<Date> localDate(int year, int month, int day, int hour) {
    std::tm parts{};
    parts.tm_year = year;
    parts.tm_mon = month;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_isdst = -1;
    std::time_t seconds = std::mktime(&parts);
    if (seconds == std::time_t(-1)) return std::nullopt;
    return Date{double(seconds) - kUnixSecondsAtReferenceDate};
}

} // namespace

void MeteorShowerDetailsViewController::registerWithObjectModel() {
    ObjectScreens::setDetailsFactory("meteorShower", [](const CelestialObjectPtr& object) -> ScreenPtr {
        auto shower = std::dynamic_pointer_cast<MeteorShower>(object);
        if (!shower) return nullptr;
        auto screen = std::make_shared<MeteorShowerDetailsViewController>();
        screen->object = shower;
        return screen;
    });
}

std::optional<std::string> MeteorShowerDetailsViewController::encyclopediaLink() const {
    return object ? object->wikilink() : std::nullopt;
}

std::optional<CalendarEvent> MeteorShowerDetailsViewController::peakNightEvent(const MeteorShower& shower,
                                                                               Date now) {
    auto peak = shower.peakDate();
    if (!peak) return std::nullopt;
    std::tm day = localParts(dateFromJulianDate(*peak));
    int year = localParts(now).tm_year;
    auto start = localDate(year, day.tm_mon, day.tm_mday, 20);
    if (start && now > *start) {
        ++year;
        start = localDate(year, day.tm_mon, day.tm_mday, 20);
    }
    auto end = localDate(year, day.tm_mon, day.tm_mday + 1, 4);
    if (!start || !end) return std::nullopt;
    CalendarEvent event;
    event.title = localizedString(shower.commonName) + " " + localizedString("tonight");
    std::string appName = AppInfo::infoString("CFBundleDisplayName");
    if (appName != "Unknown") event.notes = appName;
    event.startDate = *start;
    event.endDate = *end;
    event.alarmOffsets = {0};
    return event;
}

std::string MeteorShowerDetailsViewController::rateText(const MeteorShower& shower) {
    if (!(shower.frequency > 0)) return "?";
    return details::format("%.0f", shower.frequency) + " " + localizedString("meteor") + "/" +
           localizedString("hour");
}

void MeteorShowerDetailsViewController::buildContent() {
    setPictureSize(64, 64);
    activeValue = general().addRow("Active").second;
    peakDateValue = general().addRow("Peak Date").second;
    startDateValue = general().addRow("Start Date").second;
    endDateValue = general().addRow("End Date").second;
    zhrValue = general().addRow("Zenithal Hourly Rate").second;
    speedValue = general().addRow("Speed").second;
    calendarButton = new ui::Button;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    calendarButton->addAction(ui::ControlEvent::touchUpInside, [weak] {
        if (auto self = std::dynamic_pointer_cast<MeteorShowerDetailsViewController>(weak.lock()))
            self->addToCalendarTapped();
    });
    addContent(calendarButton);
}

void MeteorShowerDetailsViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    coordinatesController = embedPanel<CoordinatesViewController>(object);
    riseSetController = embedPanel<RiseSetViewController>(object);
    setPicture(object ? object->categoryThumbnail() : nullptr, true);
}

void MeteorShowerDetailsViewController::localize() {
    setTitle(localizedString("Meteor shower"));
    general().localize();
    generalInformationTitle()->setText(localizedString("General Information"));
    calendarButton->setTitle(localizedString("Add to Calendar"));
    if (object) titleView()->setText(localizedString(object->commonName));
}

void MeteorShowerDetailsViewController::viewWillAppear(bool animated) {
    DetailsPageViewController::viewWillAppear(animated);
    if (!object) return;
    static const auto dates = DateFormatter::withPattern("MMMM d", "", "");
    // Activity follows the same rule as the sky and the lists.
    if (object->activeAt(SkyViewState::currentJulianDate())) {
        activeValue->setTextColor(QColor(Qt::green));
        activeValue->setText(localizedString("Yes"));
    } else {
        activeValue->setText(localizedString("No"));
    }
    auto peak = object->peakDate();
    peakDateValue->setText(peak ? dates->stringFromJulianDate(*peak) : "");
    startDateValue->setText(dates->stringFromJulianDate(object->startDate()));
    endDateValue->setText(dates->stringFromJulianDate(object->stopDate()));
    zhrValue->setText(rateText(*object));
    speedValue->setText(object->speedString());
}

void MeteorShowerDetailsViewController::update() {
    if (coordinatesController)
        coordinatesController->update(SkyViewState::upToDateJulianDate(), Location::current());
}

void MeteorShowerDetailsViewController::addToCalendarTapped() {
    if (!object || !object->peakDate()) return;
    MeteorShowerPtr shower = object;
    addCalendarEvent([shower] { return peakNightEvent(*shower, now()); }, weak_from_this());
    calendarButton->hide();
}

} // namespace orvella
