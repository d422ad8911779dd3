/*
 * Shows one satellite pass as a page: a grid of its three events, its peak brightness, an all-sky
 * chart of its track, and two buttons that offer a calendar reminder or a local notification. The
 * page is built in buildContent. viewDidLoad then fills the labels from `object` and `appearance`
 * and hands both to SightingMapView, which samples the track lazily on its first paint. The button
 * and alert handlers hold only weak references to the page. Reminder scheduling copies the
 * satellite pointer and the pass so the work does not depend on the page staying open.
 */
#include "screens/SightingViewController.h"

#include <cmath>
#include <numbers>

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include "astro/ObserverPosition.h"
#include "events/NotificationUpdate.h"
#include "events/SatelliteAppearanceAlert.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Mat.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "screens/CalendarReminder.h"
#include "screens/CoordinatesViewController.h"
#include "screens/DetailsFormatting.h"
#include "ui/QtConversion.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Button.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"

namespace orvella {

namespace {

constexpr double kShadowAltitude = 0.008726646259971648; // 0.5 degree
constexpr double kChartStep = 6.944444444444444e-5;      // 6 s in days

// Falls back to "?" when the dictionary yields no name, so titles are never empty.
std::string satelliteName(const MovingObject& satellite) {
    return Translate::usingDictionary(satellite.names, std::nullopt).value_or("?");
}

} // namespace

// ---- the chart ----

SightingMapView::SightingMapView() {
    // The chart is drawn as a disc of radius min(width, height)/2, so this keeps the disc at least
    // 100 points across.
    setMinimumSize(200, 200);
}

// Maps altitude linearly to distance from the centre, with the zenith at the centre and the
// horizon on the rim. Azimuth is measured clockwise from the top. Example: radius 100, azimuth
// pi/2 (east) and altitude pi/6 (30 degrees) give d = 100 * (1 - 1/3) ≈ 66.7 and the point (166.7,
// 100).
QPointF SightingMapView::chartPoint(double azimuth, double altitude, double radius) {
    double d = radius * (1 - altitude / (std::numbers::pi / 2));
    return QPointF(radius + d * std::sin(azimuth), radius - d * std::cos(azimuth));
}

void SightingMapView::calculatePoints() {
    // Runs at most once per view: a filled track, a missing satellite or a missing pass returns at
    // once.
    if (!pts.empty() || !satellite || !appearance) return;
    auto location = Location::current();
    // Without a location nothing is stored, so the next paint tries again.
    if (!location) return;
    for (int i = 0;; ++i) {
        // t is a Julian date, so kChartStep adds 6 s per sample. A 5-minute pass gives about 51
        // samples; the last one falls on or just before t_disappear.
        double t = appearance->t_appear + i * kChartStep;
        if (t > appearance->t_disappear) break;
        pts.push_back(SightingViewController::horizontalPosition(*satellite, *location, t));
    }
}

void SightingMapView::paintEvent(QPaintEvent*) {
    // Sampling happens here rather than when the pass is set, so the satellite and pass assigned
    // in viewDidLoad are already in place.
    calculatePoints();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(width(), height()) / 2.0;
    QColor accent = ui::shownColor(toQColor(StyleColors::primaryBrightFixed()));
    // The sky disc with altitude rings every 30 degrees and the cardinal points.
    painter.setPen(QPen(accent, 1));
    painter.setBrush(ui::shownColor(QColor(8, 12, 30)));
    painter.drawEllipse(QPointF(r, r), r - 0.5, r - 0.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent.darker(180), 1));
    // Radii of r/3 and 2r/3 are the 60 and 30 degree altitude circles under chartPoint's linear
    // mapping.
    for (double ring : {1.0 / 3, 2.0 / 3})
        painter.drawEllipse(QPointF(r, r), r * ring, r * ring);
    // The vertical and horizontal diameters are the north–south and east–west lines.
    painter.drawLine(QPointF(r, 0), QPointF(r, 2 * r));
    painter.drawLine(QPointF(0, r), QPointF(2 * r, r));

    QPainterPath track;
    // Each stored point is (azimuth, altitude). The path starts at the first sample and joins the
    // rest in time order; an empty track draws nothing.
    for (size_t i = 0; i < pts.size(); ++i) {
        QPointF p = chartPoint(pts[i].x(), pts[i].y(), r);
        if (i == 0)
            track.moveTo(p);
        else
            track.lineTo(p);
    }
    painter.setPen(QPen(ui::shownColor(QColor::fromRgbF(0.75f, 0.75f, 0.15f)), 2));
    painter.drawPath(track);

    painter.setPen(accent);
    painter.setFont(QFont("Helvetica", 10, QFont::Bold));
    const char* names[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        // Altitude 0.12 rad puts each letter about 92% of the way to the rim, just inside the
        // horizon circle. The azimuths 0, pi/2, pi and 3pi/2 give N at the top, then E, S and W
        // clockwise.
        QPointF p = chartPoint(i * std::numbers::pi / 2, 0.12, r);
        painter.drawText(QRectF(p.x() - 10, p.y() - 8, 20, 16), Qt::AlignCenter,
                         QString::fromStdString(localizedString(names[i])));
    }
}

// ---- the page ----

Vec2d SightingViewController::horizontalPosition(MovingObject& satellite, const Location& location,
                                                 double t) {
    Vec3d s = satellite.positionAtTime(t);
    // The observer-to-satellite vector, both positions taken at the same time t.
    Vec3d v = s - observerPositionAtTime(location, t);
    Mat3d horizon = location.horizonMatrixAtTime(t);
    // The horizon matrix rows give north, west and up components. The azimuth helper takes north
    // and west, and the altitude comes from up against the horizontal length.
    double north = horizon.row(0).dot(v), west = horizon.row(1).dot(v), up = horizon.row(2).dot(v);
    double altitude = std::atan2(up, std::sqrt(north * north + west * west));
    return Vec2d(CoordinatesViewController::azimuthFromNorth(north, west), altitude);
}

std::array<SightingViewController::Event, 3> SightingViewController::events(MovingObject& satellite,
                                                                            const SatelliteAppearance& pass,
                                                                            const Location& location) {
    std::array<Event, 3> rows;
    Vec2d first = horizontalPosition(satellite, location, pass.t_appear);
    Vec2d highest = horizontalPosition(satellite, location, pass.t_max_elevation);
    Vec2d last = horizontalPosition(satellite, location, pass.t_disappear);
    // A pass that begins or ends at least 0.5 degree above the horizon is treated as the satellite
    // leaving or entering the shadow, not rising or setting. Example: appearing at 12 degrees
    // gives "Emerge from Earth's shadow" with 12 degrees; appearing at 0.2 degree gives "Rise"
    // with altitude 0.
    bool emerges = first.y() >= kShadowAltitude, hides = last.y() >= kShadowAltitude;
    rows[0] = {emerges ? "Emerge from Earth's shadow" : "Rise", pass.t_appear, first.x(),
               emerges ? first.y() : 0};
    // The highest point always keeps its computed altitude.
    rows[1] = {"Maximum elevation", pass.t_max_elevation, highest.x(), highest.y()};
    rows[2] = {hides ? "Disappear behind Earth's shadow" : "Set", pass.t_disappear, last.x(),
               hides ? last.y() : 0};
    return rows;
}

CalendarEvent SightingViewController::reminderEvent(MovingObject& satellite, const SatelliteAppearance& pass,
                                                    int minutesAhead) {
    CalendarEvent event;
    event.title = satelliteName(satellite) + " " + localizedString("visible");
    event.notes = AppInfo::appFullName();
    event.startDate = dateFromJulianDate(pass.t_appear);
    event.endDate = dateFromJulianDate(pass.t_disappear);
    // The offset is negative and scales by 60 per minute: 15 minutes gives -900, 0 gives an alarm
    // at the start.
    event.alarmOffsets = {-60.0 * minutesAhead};
    return event;
}

std::optional<NotificationRequest>
SightingViewController::notificationRequest(const SatelliteAppearance& pass, Date now) {
    return makeNotificationRequest(SatelliteAppearanceAlert(pass), now);
}

void SightingViewController::buildContent() {
    // This page shows no picture; the chart takes its place.
    setPictureSize(0, 0);
    imageView()->hide();
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(12, 0, 12, 0);
    // Builds 3 rows by 4 columns: event name, time, azimuth, altitude. The lambda captures i and
    // layout by reference, which holds because it runs inside this iteration.
    for (int i = 0; i < 3; ++i) {
        auto make = [&](int column, Qt::Alignment alignment) {
            auto* label = new ui::Label;
            label->setTextColor(column == 0 ? toQColor(StyleColors::primaryBrightFixed())
                                            : QColor(Qt::lightGray));
            label->setAlignment(alignment | Qt::AlignVCenter);
            // Only the event-name column wraps, and only it stretches (see setColumnStretch
            // below).
            label->setWordWrap(column == 0);
            layout->addWidget(label, i, column);
            return label;
        };
        eventLabels[size_t(i)] = make(0, Qt::AlignLeft);
        timeLabels[size_t(i)] = make(1, Qt::AlignRight);
        azimuthLabels[size_t(i)] = make(2, Qt::AlignRight);
        altitudeLabels[size_t(i)] = make(3, Qt::AlignRight);
    }
    layout->setColumnStretch(0, 1);
    addContent(grid);
    maxMag = general().addRow("Maximum brightness").second;
    mapView = new SightingMapView;
    addContent(mapView);
    // The buttons keep the page only weakly, so a button's action does not keep a closed page
    // alive. A tap after the page is gone does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto button = [&](void (SightingViewController::*action)()) {
        auto* b = new ui::Button;
        b->addAction(ui::ControlEvent::touchUpInside, [weak, action] {
            // The weak pointer is of the base type, so the cast is needed before calling the
            // member-function pointer.
            if (auto self = std::dynamic_pointer_cast<SightingViewController>(weak.lock()))
                ((*self).*action)();
        });
        addContent(b);
        return b;
    };
    calendarButton = button(&SightingViewController::addAlarm);
    notificationButton = button(&SightingViewController::addNotification);
}

void SightingViewController::viewDidLoad() {
    DetailsPageViewController::viewDidLoad();
    // Without a satellite or pass, the page keeps its empty labels, and the chart gets no data and
    // stays blank.
    if (!object || !appearance) return;
    // Built once and shared by every sighting page.
    static const auto dates = DateFormatter::withPattern("EEEE, MMM d yyyy", "", "");
    subTitleView()->setText(dates->stringFromJulianDate(appearance->t_appear));
    titleView()->setText(satelliteName(*object));
    // The event rows need a location; without one they stay empty while the date, title and
    // brightness are still shown.
    if (auto location = Location::current()) {
        auto rows = events(*object, *appearance, *location);
        for (size_t i = 0; i < 3; ++i) {
            eventLabels[i]->setText(localizedString(rows[i].nameKey));
            timeLabels[i]->setText(shortTimeFormatter().stringFromJulianDate(rows[i].time));
            azimuthLabels[i]->setText(compassPointName(rows[i].azimuth, true).value_or("?") + " " +
                                      details::azimuthDegrees(rows[i].azimuth));
            altitudeLabels[i]->setText(details::wholeDegrees(rows[i].altitude));
        }
    }
    maxMag->setText(fixedDecimalString(2, appearance->max_brightness));
    mapView->satellite = object;
    mapView->appearance = appearance;
}

void SightingViewController::localize() {
    setTitle(localizedString("Sighting"));
    generalInformationTitle()->setText(localizedString("Sighting"));
    calendarButton->setTitle(localizedString("Add to Calendar"));
    notificationButton->setTitle(localizedString("Notify me"));
}

// Offers three lead times; the cancel choice has no handler and schedules nothing.
void SightingViewController::addAlarm() {
    auto alert = std::make_shared<ui::AlertController>(localizedString("Sighting reminder"),
                                                       localizedString("Set reminder for this sighting?"));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Returns a handler for one lead time, so each alert choice captures its own minutes value.
    auto remind = [weak](int minutes) {
        return [weak, minutes](const ui::AlertAction&) {
            if (auto self = std::dynamic_pointer_cast<SightingViewController>(weak.lock()))
                self->scheduleAlertForMinutesAhead(minutes);
        };
    };
    alert->addAction(ui::AlertAction(localizedString("No reminder"), ui::AlertAction::Style::cancel));
    alert->addAction(ui::AlertAction(localizedString("Remind me 15 minutes before"),
                                     ui::AlertAction::Style::defaultStyle, remind(15)));
    alert->addAction(ui::AlertAction(localizedString("Remind me 1 hour before"),
                                     ui::AlertAction::Style::defaultStyle, remind(60)));
    alert->addAction(ui::AlertAction(localizedString("Remind me 0 minutes before"),
                                     ui::AlertAction::Style::defaultStyle, remind(0)));
    present(alert, true);
}

void SightingViewController::scheduleAlertForMinutesAhead(int minutes) {
    if (!object || !appearance) return;
    MovingObjectPtr satellite = object;
    // The pass is copied and the satellite pointer shared, so the event builder still works if the
    // page's fields change or the page closes.
    SatelliteAppearance pass = *appearance;
    addCalendarEvent(
        [satellite, pass, minutes]() -> std::optional<CalendarEvent> {
            return reminderEvent(*satellite, pass, minutes);
        },
        weak_from_this());
}

void SightingViewController::addNotification() {
    auto alert = std::make_shared<ui::AlertController>(localizedString("Sighting reminder"),
                                                       localizedString("Set reminder for this sighting?"));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    alert->addAction(ui::AlertAction(localizedString("Cancel"), ui::AlertAction::Style::cancel));
    alert->addAction(ui::AlertAction(
        localizedString("OK"), ui::AlertAction::Style::defaultStyle, [weak](const ui::AlertAction&) {
            if (auto self = std::dynamic_pointer_cast<SightingViewController>(weak.lock()))
                self->scheduleNotification();
        }));
    present(alert, true);
}

void SightingViewController::scheduleNotification() {
    if (!appearance) return;
    auto request = notificationRequest(*appearance, now());
    auto center = LocalNotificationCenter::current();
    // Schedules nothing when there is no request (the pass has begun) or no notification center.
    if (request && center) center->add(*request);
}

} // namespace orvella
