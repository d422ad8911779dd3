#pragma once
// One visible pass of a satellite: its date, the three events (appearance, highest point,
// disappearance) with time, direction and altitude, the brightest magnitude, a chart of the track on
// the sky, and two reminders: a calendar event with an alarm, or a local notification.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "astro/Location.h"
#include "astro/SatelliteAppearance.h"
#include "platform/CalendarStore.h"
#include "platform/LocalNotificationCenter.h"
#include "screens/DetailsPageViewController.h"
#include "sky/MovingObject.h"
#include "ui/kit/View.h"

namespace orvella {

namespace ui {
class Button;
}

// The all-sky chart of a pass: the zenith at the centre, the horizon on the rim, north at the top and
// east on the right.
class SightingMapView : public ui::View {
public:
    SightingMapView();

    // The track as (azimuth, altitude), radians; filled once, at the first drawing.
    std::vector<Vec2d> pts;
    MovingObjectPtr satellite;
    std::optional<SatelliteAppearance> appearance;

    // Samples the pass every 6 s from its appearance to its disappearance; nothing when already done.
    void calculatePoints();
    // The chart point of a direction for a chart of radius R (view coordinates, y downwards).
    static QPointF chartPoint(double azimuth, double altitude, double radius);

    QSize sizeHint() const override { return QSize(240, 240); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class SightingViewController : public DetailsPageViewController {
public:
    MovingObjectPtr object;
    std::optional<SatelliteAppearance> appearance;

    SightingMapView* mapView = nullptr;
    std::array<ui::Label*, 3> eventLabels{};
    std::array<ui::Label*, 3> timeLabels{};
    std::array<ui::Label*, 3> azimuthLabels{};
    std::array<ui::Label*, 3> altitudeLabels{};
    ui::Label* maxMag = nullptr;
    ui::Button* calendarButton = nullptr;
    ui::Button* notificationButton = nullptr;

    // One event of the pass as the rows show it.
    struct Event {
        std::string nameKey;
        double time = 0;
        double azimuth = 0;  // radians from north through east, in (0, 2 pi]
        double altitude = 0; // radians; 0 for a rise or a set at the horizon
    };
    // Appearance, highest point and disappearance; an appearance or disappearance at least 0.5 degree
    // up is the satellite leaving or entering the Earth's shadow.
    static std::array<Event, 3> events(MovingObject& satellite, const SatelliteAppearance& pass,
                                       const Location& location);
    // (azimuth from north through east in (0, 2 pi], altitude) of the satellite for the observer at t.
    static Vec2d horizontalPosition(MovingObject& satellite, const Location& location, double t);

    // The calendar reminder: the pass with an alarm `minutesAhead` before it begins.
    static CalendarEvent reminderEvent(MovingObject& satellite, const SatelliteAppearance& pass,
                                       int minutesAhead);
    // The notification of the pass, or nothing once it has begun.
    static std::optional<NotificationRequest> notificationRequest(const SatelliteAppearance& pass, Date now);

    // Offers the calendar reminders; the chosen one is added to the calendar.
    void addAlarm();
    // Offers the notification reminder.
    void addNotification();
    void scheduleNotification();
    void scheduleAlertForMinutesAhead(int minutes);

    void localize() override;

protected:
    void buildContent() override;
    void viewDidLoad() override;
};

} // namespace orvella
