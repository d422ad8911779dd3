/*
 * Lets the user set the observer's place in four ways: tapping the map, typing latitude and
 * longitude with hemisphere buttons, picking a city, or following location services.
 * Location::current() holds the place in radians, while the screen shows degrees, and a place
 * entered by hand or by tap turns location services off. While the screen is shown, a repeating
 * timer calls update, which mirrors the switch, copies any location-services fix into the
 * observer, moves the pin and refreshes the fields unless one is being edited. Field texts carry a
 * degree sign, which is stripped while editing and before parsing.
 */
#include "screens/LocationSettingsViewController.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "astro/Location.h"
#include "foundation/Bundle.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "platform/LocationManager.h"
#include "platform/Timer.h"
#include "screens/CityViewController.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// pi / 180, used both ways: degrees times it give radians, and radians divided by it give degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kRegionSpan = 10; // degrees of latitude and of longitude around the pin
constexpr double kRefreshInterval = 5.0;
constexpr const char* kDegreeSign = "\xC2\xB0";

std::string withoutDegreeSigns(std::string text) {
    // Erases two bytes, the length of kDegreeSign, then searches again from the same index, since
    // the following text has moved into that position.
    for (std::size_t at = text.find(kDegreeSign); at != std::string::npos; at = text.find(kDegreeSign, at))
        text.erase(at, 2);
    return text;
}

std::string formatDegrees(double degrees) {
    char buffer[64];
    // Only the magnitude is written, to six decimals; the sign lives in the hemisphere button, so
    // -33.8688 shows as 33.868800 followed by the degree sign.
    std::snprintf(buffer, sizeof buffer, "%0.6f", std::fabs(degrees));
    return std::string(buffer) + kDegreeSign;
}

// The Earth map picture, loaded once; without it the map draws its plain background.
const QImage& earthMap() {
    // The initializer runs only once, so the picture is read, and a missing one reported, a single
    // time for all screens.
    static const QImage image = [] {
        QImage loaded;
        if (auto path = bundleResource("earthMap", "jpg"))
            loaded.load(QString::fromStdString(path->string()));
        if (loaded.isNull())
            ORV_LOG_INFO("No Earth map picture (earthMap.jpg); the map shows a plain background");
        return loaded;
    }();
    return image;
}

// Copies the location-services fix into the observer when the observer follows location services.
void pullFixIntoObserver() {
    auto location = Location::current();
    if (!location->useLocationManager) return;
    // The fix is in degrees, and setWithLongitude takes radians with longitude first; without a
    // fix, the observer keeps its current place.
    if (auto fix = LocationManager::shared().location())
        location->setWithLongitude(fix->longitude * kRadiansPerDegree, fix->latitude * kRadiansPerDegree);
}

} // namespace

LocationSettingsViewController::LocationSettingsViewController() = default;

LocationSettingsViewController::~LocationSettingsViewController() {
    if (timer) timer->invalidate();
}

void LocationSettingsViewController::loadView() {
    auto* root = new ui::View();
    root->setBackgroundColor(QColor(Qt::black));
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);

    mapView = new ui::MapView(root);
    mapView->setImage(earthMap());
    mapView->tapHandler = [this](ui::GestureState state, QPointF point) { selectByTap(state, point); };
    grid->addWidget(mapView, 0, 0);

    bottomOverlayView = new ui::View(root);
    bottomOverlayView->setBackgroundColor(QColor(0, 0, 0, 190));
    auto* panel = new QVBoxLayout(bottomOverlayView);
    panel->setContentsMargins(16, 12, 16, 12);
    panel->setSpacing(10);

    auto* servicesRow = new QHBoxLayout();
    locationServicesLabel = new ui::Label(bottomOverlayView);
    locationServicesLabel->setTextColor(Qt::white);
    locationServicesSwitch = new ui::Switch(bottomOverlayView);
    locationServicesSwitch->addAction(ui::ControlEvent::valueChanged, [this] { toggleLocationServices(); });
    servicesRow->addWidget(locationServicesLabel, 1);
    servicesRow->addWidget(locationServicesSwitch);
    panel->addLayout(servicesRow);

    // Builds one coordinate field and its hemisphere button. toggle is a member function pointer,
    // latitudeToggle or longitudeToggle, called on the button when it is pressed, and button is
    // written into the member through the reference.
    auto makeField = [this](TaggedButton*& button, auto toggle) {
        auto* field = new ui::TextField(bottomOverlayView);
        field->setTextColor(Qt::white);
        field->setStyleSheet(
            "QLineEdit { background: rgba(255,255,255,30); border: 1px solid rgba(255,255,255,80);"
            " border-radius: 4px; padding: 4px; color: white; }");
        field->addAction(ui::ControlEvent::editingDidBegin, [this, field] { editingBegan(*field); });
        field->addAction(ui::ControlEvent::editingDidEnd, [this, field] { doneEditing(field); });
        // Return ends editing, which raises editingDidEnd and so runs doneEditing.
        field->shouldReturn = [](ui::TextField& f) {
            f.resignFirstResponder();
            return true;
        };
        button = new TaggedButton(bottomOverlayView);
        button->setTitleColor(QColor(255, 204, 0));
        button->setMinimumWidth(36);
        TaggedButton* b = button;
        button->addAction(ui::ControlEvent::touchUpInside, [this, b, toggle] { (this->*toggle)(*b); });
        return field;
    };
    auto* coordinatesRow = new QHBoxLayout();
    latitudeField = makeField(latitudeDirectionButton, &LocationSettingsViewController::latitudeToggle);
    longitudeField = makeField(longitudeDirectionButton, &LocationSettingsViewController::longitudeToggle);
    coordinatesRow->addWidget(latitudeField, 1);
    coordinatesRow->addWidget(latitudeDirectionButton);
    coordinatesRow->addSpacing(12);
    coordinatesRow->addWidget(longitudeField, 1);
    coordinatesRow->addWidget(longitudeDirectionButton);
    panel->addLayout(coordinatesRow);

    auto* bottomRow = new QHBoxLayout();
    declinationLabel = new ui::Label(bottomOverlayView);
    declinationLabel->setTextColor(QColor(190, 190, 190));
    selectCityButton = new ui::Button(bottomOverlayView);
    selectCityButton->setTitleColor(QColor(255, 204, 0));
    selectCityButton->addAction(ui::ControlEvent::touchUpInside, [this] { selectCity(); });
    bottomRow->addWidget(declinationLabel, 1);
    bottomRow->addWidget(selectCityButton);
    panel->addLayout(bottomRow);

    // Map and overlay share grid cell (0, 0), so the overlay, aligned to the bottom, lies on top
    // of the map.
    grid->addWidget(bottomOverlayView, 0, 0, Qt::AlignBottom);
    setView(root);
}

void LocationSettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addCloseButton(shared_from_this());
}

void LocationSettingsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Any timer left over from a previous appearance is stopped before a new one replaces it, so
    // only one refresh runs at a time. The weak pointer lets the controller be released while the
    // timer still exists.
    if (timer) timer->invalidate();
    timer = Timer::scheduled(kRefreshInterval, true, [weak](Timer&) {
        if (auto self = std::static_pointer_cast<LocationSettingsViewController>(weak.lock())) self->update();
    });
    // localize names the hemisphere buttons from their current tags, update then sets tags and
    // titles from the stored place, and the map centres on the pin only on appearing, not on each
    // refresh.
    localize();
    update();
    centerOnPin();
}

void LocationSettingsViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (timer) timer->invalidate();
    timer.reset();
}

void LocationSettingsViewController::localize() {
    setTitle(localizedString("Location"));
    locationServicesLabel->setText(localizedString("Location Services"));
    selectCityButton->setTitle(localizedString("Find"));
    latitudeDirectionButton->setTitle(localizedString(latitudeDirectionButton->tag < 0 ? "S" : "N"));
    longitudeDirectionButton->setTitle(localizedString(longitudeDirectionButton->tag < 0 ? "W" : "E"));
}

void LocationSettingsViewController::update() {
    locationServicesSwitch->setOn(Location::current()->useLocationManager);
    pullFixIntoObserver();
    updatePin();
    updateFields();
}

void LocationSettingsViewController::updatePin() {
    pullFixIntoObserver();
    const GeoCoordinate place = Location::current()->coordinate();
    mapView->setAnnotation(ui::MapCoordinate{place.latitude, place.longitude});
}

void LocationSettingsViewController::centerOnPin() {
    const GeoCoordinate place = Location::current()->coordinate();
    mapView->setRegion({{place.latitude, place.longitude}, kRegionSpan, kRegionSpan}, true);
}

void LocationSettingsViewController::updateFields() {
    auto location = Location::current();
    // Declination is stored in radians and shown to one decimal with E or W; -0.2 radians, for
    // example, reads 11.5 degrees W.
    const double declination = location->magneticDeclination / kRadiansPerDegree;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", std::fabs(declination));
    declinationLabel->setText(localizedString("Magnetic Declination") + ": " + buffer + kDegreeSign + " " +
                              localizedString(declination < 0 ? "W" : "E"));

    // The declination always refreshes, but the fields do not while either one is being edited, so
    // the timer never overwrites typing.
    if (latitudeField->isEditing() || longitudeField->isEditing()) return;
    const double latitude = location->latitude / kRadiansPerDegree;
    const double longitude = location->longitude / kRadiansPerDegree;
    latitudeField->setText(formatDegrees(latitude));
    longitudeField->setText(formatDegrees(longitude));
    // The tags are +1 or -1 and hold each coordinate's sign, with zero counting as north or east.
    // Longitude -73.98 gives the text 73.980000 with a degree sign, tag -1 and title W.
    latitudeDirectionButton->tag = latitude < 0 ? -1 : 1;
    latitudeDirectionButton->setTitle(localizedString(latitude < 0 ? "S" : "N"));
    longitudeDirectionButton->tag = longitude < 0 ? -1 : 1;
    longitudeDirectionButton->setTitle(localizedString(longitude < 0 ? "W" : "E"));
}

std::optional<double> LocationSettingsViewController::parseCoordinate(const std::string& text) {
    const std::string bare = withoutDegreeSigns(text);
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t begin = 0, end = bare.size();
    while (begin < end && isBlank(bare[begin]))
        ++begin;
    while (end > begin && isBlank(bare[end - 1]))
        --end;
    // An empty or blank field counts as 0.
    if (begin == end) return 0.0;
    // A leading '+' is skipped here because from_chars accepts only '-'; a lone '+', '+-5' and
    // '++5' are refused.
    if (bare[begin] == '+') {
        ++begin;
        if (begin == end || bare[begin] == '-' || bare[begin] == '+') return std::nullopt;
    }
    double value = 0;
    const char* first = bare.data() + begin;
    const char* last = bare.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value, std::chars_format::general);
    // The whole remaining text must be the number, and infinities and NaN, which from_chars can
    // also read, are refused: ' -12.5° ' gives -12.5, while '12a' gives nothing.
    if (error != std::errc() || stop != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Leaving a field, or pressing a hemisphere button, applies both fields: the typed magnitudes take the
// signs of the hemisphere buttons (a negative number flips the hemisphere). Text that is not a number is
// refused with a message; magnitudes beyond 90 or 180 degrees are refused quietly. Either way the fields
// return to the stored place. A field left without a change (Tab through it) only gets its degree sign
// back: the place keeps its every digit and location services stay as they are.
void LocationSettingsViewController::doneEditing(ui::TextField* field) {
    if (field) field->resignFirstResponder();
    // A field counts as untouched only when editing began on this same field and its text still
    // equals what it held once the degree sign was stripped. A hemisphere toggle passes null, so
    // it always applies both fields.
    const bool untouched = field && field == editedField_ && field->text() == textWhenEditingBegan_;
    if (field == editedField_) editedField_ = nullptr;
    if (untouched) {
        updateFields();
        return;
    }
    const auto longitude = parseCoordinate(longitudeField->text());
    const auto latitude = parseCoordinate(latitudeField->text());
    if (!longitude || !latitude) {
        updateFields();
        if (!presentedViewController())
            presentAlertWithMessage(*this, localizedString(invalidNumberMessage()));
        return;
    }
    // The range is checked on the typed value before the sign is applied, so 95 is refused
    // whichever hemisphere is chosen.
    if (std::fabs(*longitude) > 180 || std::fabs(*latitude) > 90) {
        updateFields();
        return;
    }
    auto location = Location::current();
    // A typed negative times the tag flips the hemisphere: -10 with tag +1 (N) stores 10 degrees
    // south.
    location->setWithLongitude(*longitude * longitudeDirectionButton->tag * kRadiansPerDegree,
                               *latitude * latitudeDirectionButton->tag * kRadiansPerDegree);
    // A place entered by hand replaces the services fix; if the flag stayed on, update would copy
    // the fix back over it.
    location->useLocationManager = false;
    update();
    centerOnPin();
}

void LocationSettingsViewController::selectByTap(ui::GestureState state, QPointF point) {
    // Only a finished tap sets the place. The map is not recentred, so the pin moves to where the
    // user tapped.
    if (state != ui::GestureState::ended) return;
    const ui::MapCoordinate place = mapView->coordinateForPoint(point);
    auto location = Location::current();
    location->setWithLongitude(place.longitude * kRadiansPerDegree, place.latitude * kRadiansPerDegree);
    location->useLocationManager = false;
    update();
}

void LocationSettingsViewController::hemisphereToggle(TaggedButton& button, const char* positive,
                                                      const char* negative) {
    // Flips the sign kept in the tag, so +1 becomes -1 and the title changes to the negative
    // letter, N to S. Both fields are then applied, so a latitude of 40 becomes 40 south.
    button.tag = -button.tag;
    if (button.tag == 1)
        button.setTitle(localizedString(positive));
    else if (button.tag == -1)
        button.setTitle(localizedString(negative));
    else
        ORV_LOG_WARNING("Warning, tag isn't right!");
    doneEditing(nullptr);
}

void LocationSettingsViewController::latitudeToggle(TaggedButton& button) {
    hemisphereToggle(button, "N", "S");
}

void LocationSettingsViewController::longitudeToggle(TaggedButton& button) {
    hemisphereToggle(button, "E", "W");
}

void LocationSettingsViewController::toggleLocationServices() {
    // Turning the switch off keeps the current place. Turning it on pulls the fix, if there is
    // one, and centres on it at once rather than on the next refresh.
    Location::current()->useLocationManager = locationServicesSwitch->isOn();
    if (!locationServicesSwitch->isOn()) return;
    updatePin();
    centerOnPin();
}

void LocationSettingsViewController::selectCity() {
    auto cityScreen = std::make_shared<CityViewController>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The city screen's callback only recentres the map; the weak pointer skips it when this
    // screen is already gone.
    cityScreen->callback = [weak] {
        if (auto self = std::static_pointer_cast<LocationSettingsViewController>(weak.lock()))
            self->centerOnPin();
    };
    if (auto* navigation = navigationController()) navigation->pushViewController(cityScreen, true);
}

void LocationSettingsViewController::editingBegan(ui::TextField& field) {
    // The degree sign is stripped for typing, and the bare text is recorded so doneEditing can
    // tell that a field was passed through unchanged.
    field.setText(withoutDegreeSigns(field.text()));
    editedField_ = &field;
    textWhenEditingBegan_ = field.text();
}

} // namespace orvella
