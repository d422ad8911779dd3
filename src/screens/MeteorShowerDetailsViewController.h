#pragma once
// The details page of a meteor shower: whether it is active at the sky view's time, its peak, start
// and end dates, its hourly rate and speed, the coordinates and rise/transit/set panels of its radiant,
// and a button that adds the next peak night to the user's calendar.

#include <memory>
#include <optional>

#include "platform/CalendarStore.h"
#include "screens/DetailsPageViewController.h"
#include "sky/MeteorShower.h"

namespace orvella {

class CoordinatesViewController;
class RiseSetViewController;

namespace ui {
class Button;
}

class MeteorShowerDetailsViewController : public DetailsPageViewController {
public:
    MeteorShowerPtr object;

    ui::Label* activeValue = nullptr;
    ui::Label* peakDateValue = nullptr;
    ui::Label* startDateValue = nullptr;
    ui::Label* endDateValue = nullptr;
    ui::Label* zhrValue = nullptr;
    ui::Label* speedValue = nullptr;
    ui::Button* calendarButton = nullptr;
    std::shared_ptr<CoordinatesViewController> coordinatesController;
    std::shared_ptr<RiseSetViewController> riseSetController;

    static void registerWithObjectModel();

    void localize() override;
    void update() override;
    std::optional<std::string> encyclopediaLink() const override;
    void addToCalendarTapped();

    // The peak night as a calendar event: 20:00 on the peak's month and day of the present year (the
    // next year once that start has passed) to 04:00 the next morning, in the device's time zone, with
    // an alarm at the start. Nothing without a peak date.
    static std::optional<CalendarEvent> peakNightEvent(const MeteorShower& shower, Date now);
    // The "Zenithal Hourly Rate" text, "?" without a rate.
    static std::string rateText(const MeteorShower& shower);

protected:
    void buildContent() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
