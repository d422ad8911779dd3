#pragma once
// The observer's place: a world map with a pin (a click puts the observer there), the location-services
// switch, latitude and longitude as magnitudes with a hemisphere button each, the magnetic declination
// of the place, and the city search. Everything acts on Location::current(); the screen refreshes itself
// every 5 s while it is shown, but never over a field that is being edited.

#include <memory>
#include <optional>
#include <string>

#include <QPointF>

#include "ui/kit/Button.h"
#include "ui/kit/MapView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class Timer;

namespace ui {
class Label;
class Switch;
class TextField;
class View;
} // namespace ui

// A button with an integer tag (the hemisphere buttons: +1 north or east, -1 south or west).
class TaggedButton : public ui::Button {
public:
    using ui::Button::Button;
    int tag = 0;
};

class LocationSettingsViewController : public ui::ViewController {
public:
    LocationSettingsViewController();
    ~LocationSettingsViewController() override;

    ui::View* bottomOverlayView = nullptr;
    ui::MapView* mapView = nullptr;
    ui::Switch* locationServicesSwitch = nullptr;
    ui::Label* locationServicesLabel = nullptr;
    ui::Button* selectCityButton = nullptr;
    ui::TextField* latitudeField = nullptr;
    ui::TextField* longitudeField = nullptr;
    TaggedButton* latitudeDirectionButton = nullptr;
    TaggedButton* longitudeDirectionButton = nullptr;
    ui::Label* declinationLabel = nullptr;
    std::shared_ptr<Timer> timer;

    void update();
    void localize();
    void updatePin();
    void centerOnPin();
    void updateFields();
    // Applies the typed magnitudes with the hemisphere buttons' signs (see the source for the rules). A
    // field left as it was when its editing began changes nothing.
    void doneEditing(ui::TextField* field);
    void selectByTap(ui::GestureState state, QPointF point);
    void latitudeToggle(TaggedButton& button);
    void longitudeToggle(TaggedButton& button);
    void toggleLocationServices();
    void selectCity();
    void editingBegan(ui::TextField& field);

    // The number in a coordinate field: the whole text, degree signs and surrounding blanks aside, must
    // be one decimal number with a full stop ("12", "-30.5", "1e1"); an empty text reads as 0; anything
    // else ("12abc", "45,5") is nothing.
    static std::optional<double> parseCoordinate(const std::string& text);

    // The message shown when a field holds something that is not a number.
    static const char* invalidNumberMessage() {
        return "Enter latitude and longitude in degrees as numbers, such as 48.1374.";
    }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void hemisphereToggle(TaggedButton& button, const char* positive, const char* negative);
    // The field being edited and its text when the editing began (its number without the degree sign).
    ui::TextField* editedField_ = nullptr;
    std::string textWhenEditingBegan_;
};

} // namespace orvella
