#pragma once
// The one-day almanac of the observer's place: the Sun's rise, transit and set with the day length and
// the three twilights, the Moon's picture, phase, age and lit fraction, and the rise, transit and set of
// the Moon and the planets. Every time is for the local calendar day that holds `date`.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/kit/ViewController.h"

class QScrollArea;

namespace orvella {

class CelestialObject;
class DateFormatter;
class Location;

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
class View;
} // namespace ui

class AlmanacViewController : public ui::ViewController {
public:
    AlmanacViewController();
    ~AlmanacViewController() override;

    // Where the screen reports that it was opened (once per appearance): the usage message
    // "openedAlmanac" through the shared analytics client.
    static std::function<void()>& openedHandler();

    // The moment shown; nothing only before the view loads.
    std::optional<Date> date;

    QScrollArea* scrollView = nullptr;
    ui::View* contentView = nullptr;
    ui::ImageView* moonPhaseImageView = nullptr;
    ui::Label* moonPhaseValue = nullptr;
    ui::Label* moonAgeValue = nullptr;
    ui::Label* moonIlluminationValue = nullptr;
    ui::Label* dateLabel = nullptr;
    ui::Label* sunRiseValue = nullptr;
    ui::Label* transitValue = nullptr;
    ui::Label* sunsetValue = nullptr;
    ui::Label* dayLengthValue = nullptr;
    ui::Label* civilTwilightDusk = nullptr;
    ui::Label* civilTwilightDawn = nullptr;
    ui::Label* nauticalTwilightDusk = nullptr;
    ui::Label* nauticalTwilightDawn = nullptr;
    ui::Label* astronomicalTwilightDusk = nullptr;
    ui::Label* astronomicalTwilightDawn = nullptr;
    ui::StackView* planetNameStack = nullptr;
    ui::StackView* planetRiseStack = nullptr;
    ui::StackView* planetTransitStack = nullptr;
    ui::StackView* planetSetStack = nullptr;
    ui::Button* yesterdayButton = nullptr;
    ui::Button* dateButton = nullptr;
    ui::Button* tomorrowButton = nullptr;
    ui::Button* moonPhaseButton = nullptr;

    // Re-applies the static texts (headings, captions) in the current language.
    virtual void localize();
    virtual void dateChanged(Date newDate);
    // Moves `date` to midnight of the day n days away, recomputes and clicks.
    virtual void changeDay(int n);
    virtual void selectYesterday();
    virtual void selectTomorrow();
    // Offers a date picker; its choice becomes `date`.
    virtual void dateButtonTapped();
    virtual void updateSunWithLocation(const Location& location, double startOfDay, double endOfDay);
    virtual void updateMoonPhaseImage();
    virtual void updatePlanetsWithLocation(const Location& location, double startOfDay, double endOfDay);
    // Recomputes every value for the day of `date`.
    virtual void update();
    // Opens the lunar calendar.
    void moonPhaseTapped();
    // The planet table as shown, one row per object: name, rise, transit, set.
    std::vector<std::array<std::string, 4>> planetTableRows() const;
    // The day length shown for a sunrise at `rise`: from it to the next sunset, as a duration text;
    // "-" when the Sun does not rise or does not set again within a day.
    static std::string dayLengthText(CelestialObject& sun, const Location& location, double rise);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    struct Captions;
    std::unique_ptr<Captions> captions_;
    std::unique_ptr<DateFormatter> dayFormatter_;
    std::unique_ptr<DateFormatter> timeFormatter_;
};

} // namespace orvella
