// The per-kind details pages: the Hertzsprung-Russell marker, the angular size, the deep-sky titles and
// diameter, the exoplanet rows, the meteor-shower activity and calendar event, the constellation area,
// the registry, and each page grabbed in both palettes.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include <QLabel>

#include <gtest/gtest.h>

#include "DetailsPageSupport.h"
#include "IcsReader.h"
#include "ScopedTimeZone.h"
#include "ScreensTestSupport.h"
#include "app/SkyViewController.h"
#include "foundation/Bundle.h"
#include "foundation/DescribeUnits.h"
#include "foundation/Time.h"
#include "platform/CalendarStore.h"
#include "platform/DispatchQueue.h"
#include "platform/Styles.h"
#include "platform/Translate.h"
#include "screens/ConstellationDetailsViewController.h"
#include "screens/CoordinatesViewController.h"
#include "screens/DeepSkyDetailsViewController.h"
#include "screens/ExoplanetDetailsViewController.h"
#include "screens/MeteorShowerDetailsViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/ObjectScreensRegistry.h"
#include "screens/SatelliteDetailsViewController.h"
#include "screens/StarDetailsViewController.h"
#include "sky/Constellation.h"
#include "sky/MeteorShowerCalendar.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// Runs the test in a time zone and puts the previous one back.
using TimeZone = test::ScopedTimeZone;

// Shows the page (as a pushed screen appears), grabs it in the normal and the red palette, hides it.
void showAndGrab(const std::shared_ptr<ui::ViewController>& screen, const std::string& name) {
    screen->view()->resize(380, 1100);
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    Styles::setUseRedMode(false);
    saveGrab(screen->view(), name + "-regular");
    Styles::setUseRedMode(true);
    saveGrab(screen->view(), name + "-redMode");
    Styles::setUseRedMode(false);
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
}

using test::utcDate;

} // namespace

class DetailsScreens : public SolarSystemScreenTest {};

// ---- stars ----

TEST_F(DetailsScreens, HertzsprungRussellMarker) {
    using View = HertzsprungRussellDiagramView;
    // The Sun (B-V 0.65, M 4.83): 38% across, 51% down the picture.
    auto sun = View::markerFor(0.65, 4.83);
    ASSERT_TRUE(sun.shown);
    EXPECT_NEAR(sun.mx, 0.98 * 2 / 2.58, 1e-6);
    EXPECT_NEAR(sun.my, 14.83 * 2 / 29.33, 1e-6);
    // B-V 0.96 and M 4.665 are the middle of the picture.
    auto middle = View::markerFor(0.96, 4.665);
    EXPECT_NEAR(middle.mx, 1, 1e-6);
    EXPECT_NEAR(middle.my, 1, 1e-6);
    // The edges, and values beyond them held at the edges.
    struct Case {
        double bv, m, mx, my;
    };
    for (const Case& c : {Case{-0.33, -10, 0.001, 0.001}, Case{-1.0, -15, 0.001, 0.001},
                          Case{2.25, 19.33, 2, 2}, Case{4.0, 25, 2, 2}}) {
        auto marker = View::markerFor(c.bv, c.m);
        EXPECT_NEAR(marker.mx, c.mx, 1e-6) << c.bv;
        EXPECT_NEAR(marker.my, c.my, 1e-6) << c.m;
    }
    EXPECT_FALSE(View::markerFor(0.5, std::nan("")).shown);
    EXPECT_FALSE(View::markerFor(std::nan(""), 1).shown);

    // In a view, the Sun's marker lands at those fractions of the picture's rectangle.
    View view;
    view.resize(330, 300);
    Star sunStar;
    sunStar.StarRecord::bv = 0.65;
    sunStar.StarRecord::distanceIsMeaningful = true;
    sunStar.setLuminosityAt1LightYear(1063.7797628258138 * std::pow(10, -4.83 / 2.5));
    EXPECT_NEAR(View::absoluteMagnitudeOf(sunStar), 4.83, 1e-9);
    view.setStar(sunStar);
    QRectF r = view.pictureRect();
    EXPECT_NEAR(view.markerCenter().x(), r.left() + r.width() * 0.98 / 2.58, 1e-3);
    EXPECT_NEAR(view.markerCenter().y(), r.top() + r.height() * 14.83 / 29.33, 1e-3);
    sunStar.StarRecord::distanceIsMeaningful = false;
    view.setStar(sunStar);
    EXPECT_FALSE(view.marker().shown);
    EXPECT_FALSE(view.isVisibleTo(nullptr));
}

TEST(StarDetails, AngularDiameterIsTwiceTheHalfAngle) {
    // A sphere of radius 1 seen from 2 spans 60 degrees (asin(2r/d) would give 90).
    EXPECT_NEAR(StarDetailsViewController::angularDiameter(1, 2), M_PI / 3, 1e-12);
    // The Sun (695,700 km) from 1 AU: 2 asin(695700 / 149597870.7) = 0.53291 degree (31.97').
    EXPECT_NEAR(StarDetailsViewController::angularDiameter(695700, 149597870.7) * 180 / M_PI, 0.53291, 1e-5);
    // From inside the sphere, the whole sky; never "not a number".
    EXPECT_DOUBLE_EQ(StarDetailsViewController::angularDiameter(3, 2), M_PI);
    EXPECT_TRUE(std::isnan(StarDetailsViewController::angularDiameter(std::nan(""), 2)));
}

TEST_F(DetailsScreens, StarPage) {
    auto sun = Star::getSun();
    ASSERT_TRUE(sun);
    auto screen = std::make_shared<StarDetailsViewController>();
    screen->star = sun;
    showAndGrab(screen, "StarDetailsViewController");
    EXPECT_EQ(screen->title(), "Star");
    EXPECT_EQ(screen->titleView()->text(), sun->name());
    EXPECT_EQ(screen->panels().size(), 3u);
    EXPECT_FALSE(screen->updateTimer()->isValid()); // stopped when the page went away
    std::string bv = screen->bvColorValue->text();
    ASSERT_FALSE(bv.empty());
    EXPECT_TRUE(bv[0] == '+' || bv[0] == '-') << bv;
}

// ---- deep-sky objects ----

TEST_F(DetailsScreens, DeepSkyTitlesAndDiameter) {
    DeepSkyObject::loadObjects();
    struct Case {
        const char* designation;
        const char* classTitle;
    };
    for (const Case& c :
         {Case{"M 31", "Hubble Class"}, Case{"M 13", "Shapley-Sawyer"}, Case{"M 45", "Trumpler Class"},
          Case{"M 57", "Morphology"}, Case{"M 42", "Class"}}) {
        auto object = DeepSkyObject::findObjectWithCatalogName(std::string(c.designation));
        ASSERT_TRUE(object) << c.designation;
        auto screen = std::make_shared<DeepSkyDetailsViewController>();
        screen->object = object;
        showAndGrab(screen, std::string("DeepSkyDetailsViewController-") + c.designation);
        EXPECT_EQ(screen->classTitle->text(), c.classTitle) << c.designation;
        EXPECT_EQ(screen->classValue->text(), object->classification.value_or("")) << c.designation;
        EXPECT_FALSE(screen->titleView()->text().empty()) << c.designation;
    }
    auto andromeda = DeepSkyObject::findObjectWithCatalogName(std::string("M 31"));
    // In a language without a translation the title falls back to the catalogue designation.
    std::string language = Translate::translateLanguage();
    Translate::setTranslateLanguage("zz");
    EXPECT_EQ(DeepSkyDetailsViewController::title(*andromeda), andromeda->catalogNames().at(0));
    Translate::setTranslateLanguage(language);
    andromeda->validDistance = false;
    EXPECT_EQ(DeepSkyDetailsViewController::diameterText(*andromeda), "?");
    andromeda->validDistance = true;
    andromeda->semiMajorAxis = Vec3f(0.3f, 0.4f, 0); // 0.5 light-years
    EXPECT_EQ(DeepSkyDetailsViewController::diameterText(*andromeda), DescribeUnits::distance(1.0, 4));
}

// ---- exoplanets ----

TEST_F(DetailsScreens, ExoplanetRows) {
    TimeZone zone("UTC");
    auto planet = std::make_shared<Exoplanet>();
    planet->commonName = "HD 209458 b";
    planet->properName = "Osiris";
    planet->mass_m_J = 1.5;
    planet->msini_m_J = std::nan("");
    planet->radius_r_J = std::nan("");
    planet->temperature = 1459;
    planet->semiMajorAxis_au = 0.04707;
    planet->orbitalPeriod_d = 3.5;
    planet->eccentricity = 0.01;
    planet->inclination_deg = 86.71;
    planet->periastronTime_JD = 2451910.5;
    using Row = ExoplanetDetailsViewController::Row;
    auto text = [&](Row row) { return ExoplanetDetailsViewController::rowText(*planet, row); };
    EXPECT_EQ(text(Row::mass), "1.5000 \u00D7 Jupiter");
    EXPECT_EQ(text(Row::msini), std::nullopt);
    EXPECT_EQ(text(Row::radius), std::nullopt);
    EXPECT_EQ(text(Row::temperature), "1459.0 K");
    EXPECT_EQ(text(Row::semiMajorAxis), "0.0471 AU");
    EXPECT_EQ(text(Row::orbitalPeriod), "3.500000 days");
    EXPECT_EQ(text(Row::eccentricity), "0.010000");
    EXPECT_EQ(text(Row::inclination), "86.7 \u00B0");
    EXPECT_EQ(text(Row::periastronTime)->substr(0, 10), "Jan 1 2001");
    EXPECT_EQ(ExoplanetDetailsViewController::names(*planet),
              (std::vector<std::string>{"Osiris", "HD 209458 b"}));

    auto screen = std::make_shared<ExoplanetDetailsViewController>();
    screen->object = planet;
    showAndGrab(screen, "ExoplanetDetailsViewController");
    EXPECT_EQ(screen->titleView()->text(), "Osiris");
    EXPECT_EQ(screen->subTitleView()->text(), "HD 209458 b");
    EXPECT_TRUE(screen->rows[int(Row::radius)]->isHidden());
    EXPECT_FALSE(screen->rows[int(Row::mass)]->isHidden());
}

// ---- meteor showers ----

TEST_F(DetailsScreens, MeteorShowerActivityWindows) {
    MeteorShower shower;
    shower.startDay = 220;
    shower.endDay = 10; // runs over the turn of the year
    auto at = [](double h) { return meteorcalendar::kActivityEpoch + 3 * meteorcalendar::kSiderealYear + h; };
    EXPECT_TRUE(shower.activeAt(at(300)));
    EXPECT_TRUE(shower.activeAt(at(5)));
    EXPECT_FALSE(shower.activeAt(at(100)));
    EXPECT_FALSE(shower.activeAt(at(220))); // the bounds themselves are outside
    shower.startDay = 200;
    shower.endDay = 230;
    EXPECT_TRUE(shower.activeAt(at(215)));
    EXPECT_FALSE(shower.activeAt(at(300)));
}

TEST_F(DetailsScreens, MeteorShowerCalendarEvent) {
    TimeZone zone("UTC");
    MeteorShower perseids;
    perseids.commonName = "Perseids";
    perseids.peakDay = 224; // 13 August
    using Screen = MeteorShowerDetailsViewController;

    auto event = Screen::peakNightEvent(perseids, utcDate(2026, 6, 1, 12));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startDate, utcDate(2026, 8, 13, 20));
    EXPECT_EQ(event->endDate, utcDate(2026, 8, 14, 4));
    EXPECT_EQ(event->alarmOffsets, std::vector<double>{0});
    EXPECT_EQ(event->title, "Perseids tonight");
    // Once the peak night has begun, the next year's.
    event = Screen::peakNightEvent(perseids, utcDate(2026, 8, 13, 20, 30));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startDate, utcDate(2027, 8, 13, 20));
    // A peak on 31 December ends on 1 January.
    MeteorShower lateShower;
    lateShower.peakDay = 364;
    event = Screen::peakNightEvent(lateShower, utcDate(2026, 12, 1, 0));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->startDate, utcDate(2026, 12, 31, 20));
    EXPECT_EQ(event->endDate, utcDate(2027, 1, 1, 4));
    // No peak date, no event.
    MeteorShower noPeak;
    EXPECT_FALSE(Screen::peakNightEvent(noPeak, utcDate(2026, 1, 1, 0)));

    // The .ics text of the event.
    auto calendar = readIcs(
        icsText(*Screen::peakNightEvent(perseids, utcDate(2026, 6, 1, 12)), "x", utcDate(2026, 6, 1, 12)));
    ASSERT_TRUE(calendar);
    const auto& vevent = calendar->children.at(0);
    EXPECT_EQ(vevent.value("DTSTART"), "20260813T200000Z");
    EXPECT_EQ(vevent.value("DTEND"), "20260814T040000Z");
    ASSERT_EQ(vevent.children.size(), 1u);
    EXPECT_EQ(vevent.children[0].value("TRIGGER;RELATED=START"), "PT0S");

    EXPECT_EQ(Screen::rateText(perseids), "?");
    perseids.frequency = 120;
    EXPECT_EQ(Screen::rateText(perseids), "120 meteor/hour");
}

TEST_F(DetailsScreens, MeteorShowerPage) {
    TimeZone zone("UTC");
    auto shower = std::make_shared<MeteorShower>();
    shower->commonName = "Perseids";
    shower->startDay = 196;
    shower->peakDay = 224;
    shower->endDay = 236;
    shower->frequency = 100;
    sky->date = meteorcalendar::displayJulianDate(224) + 25 * 365.25; // 13 August 2026
    auto screen = std::make_shared<MeteorShowerDetailsViewController>();
    screen->object = shower;
    showAndGrab(screen, "MeteorShowerDetailsViewController");
    EXPECT_EQ(screen->peakDateValue->text(), "August 13");
    EXPECT_EQ(screen->activeValue->text(), "Yes");
    EXPECT_EQ(screen->zhrValue->text(), "100 meteor/hour");
}

// "Add to Calendar" when the calendar application cannot be started (no xdg-open on the PATH), with the
// program's own calendar store: the page says so in the window and no .ics file is left behind.
TEST_F(DetailsScreens, AFailedAddToCalendarIsShownAndLeavesNoFile) {
    TimeZone zone("UTC");
    CalendarStore::setCurrent(nullptr); // the store the program makes, in this test's documents folder
    TempDir noPrograms;
    EnvironmentScope path("PATH", noPrograms.path().c_str());
    auto shower = std::make_shared<MeteorShower>();
    shower->commonName = "Perseids";
    shower->peakDay = 224;
    auto screen = std::make_shared<MeteorShowerDetailsViewController>();
    screen->object = shower;
    screen->view()->resize(380, 1100);
    screen->view()->show();
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    screen->calendarButton->click();

    // The answer comes from the store's own queue, then the main queue shows it.
    ui::AlertController* alert = nullptr;
    for (int i = 0; i < 1000 && !alert; ++i) {
        manualMainQueue()->runPending();
        alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
        if (!alert) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(alert);
    const std::string message =
        "The event could not be added to the calendar: the calendar application could not be started.";
    EXPECT_EQ(alert->message(), message);
    bool shown = false;
    for (auto* label : screen->view()->window()->findChildren<QLabel*>())
        shown = shown || (label->text().toStdString() == message && label->isVisible());
    EXPECT_TRUE(shown) << "the message is not on screen";
    const auto folder = documentsDirectory() / "Calendar";
    ASSERT_TRUE(std::filesystem::is_directory(folder)); // access was granted: the save itself failed
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    screen->dismissAnimated(false);
    screen->view()->hide();
    CalendarStore::setCurrent(nullptr);
}

// ---- constellations ----

TEST(ConstellationDetails, Area) {
    EXPECT_EQ(ConstellationDetailsViewController::areaText(68.447f), "  68.447 deg\u00B2");
    EXPECT_EQ(ConstellationDetailsViewController::areaText(1225.148f), "1225.148 deg\u00B2");
}

TEST_F(DetailsScreens, ConstellationPage) {
    auto orion = std::make_shared<Constellation>();
    orion->commonName = "Orion";
    orion->names = {{"default", "Orion"}, {"de", "Orion"}};
    orion->abbreviation = "Ori";
    orion->genitive = "Orionis";
    orion->area = 594.120f;
    EXPECT_EQ(ConstellationDetailsViewController::otherForm(*orion, false), "Orion");
    auto screen = std::make_shared<ConstellationDetailsViewController>();
    screen->constellation = orion;
    showAndGrab(screen, "ConstellationDetailsViewController");
    EXPECT_EQ(screen->areaValue->text(), " 594.120 deg\u00B2");
    EXPECT_EQ(screen->abbreviationValue->text(), "Ori");
}

// ---- the registry ----

TEST_F(DetailsScreens, EveryKindOpensItsOwnPage) {
    ObjectScreens::reset();
    registerObjectScreens();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<StarDetailsViewController>(Star::getSun()->detailsViewController()));
    auto shower = std::make_shared<MeteorShower>();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<MeteorShowerDetailsViewController>(shower->detailsViewController()));
    auto planet = std::make_shared<Exoplanet>();
    EXPECT_TRUE(std::dynamic_pointer_cast<ExoplanetDetailsViewController>(planet->detailsViewController()));
    auto constellation = std::make_shared<Constellation>();
    EXPECT_TRUE(std::dynamic_pointer_cast<ConstellationDetailsViewController>(
        constellation->detailsViewController()));
    auto dso = std::make_shared<DeepSkyObject>();
    EXPECT_TRUE(std::dynamic_pointer_cast<DeepSkyDetailsViewController>(dso->detailsViewController()));
    auto satellite = std::make_shared<MovingObject>();
    satellite->keywords = {"satellite"};
    EXPECT_TRUE(
        std::dynamic_pointer_cast<SatelliteDetailsViewController>(satellite->detailsViewController()));
    auto comet = std::make_shared<MovingObject>();
    comet->keywords = {"comet"};
    EXPECT_TRUE(std::dynamic_pointer_cast<ObjectDetailsViewController>(comet->detailsViewController()));
    ObjectScreens::reset();
}

// With "now" on and no frame running (a menu covers the sky), a star's page, as the application opens it,
// brings the sky view's date to the clock at each one-second refresh: two minutes later the coordinates
// panel shows another altitude, the one at the new moment.
TEST_F(DetailsScreens, StarPageFollowsTheClockWhileTheSkyIsCovered) {
    ObjectScreens::reset();
    registerObjectScreens();
    double clock = 2460000.25;
    auto skyView = std::make_shared<SkyViewController>(true);
    skyView->nowJulianDate = [&clock] { return clock; };
    skyView->setNowFlag(true);
    skyView->setJulianDate(clock);
    SkyViewController::setShared(skyView);
    ASSERT_TRUE(manualMainQueue());

    const StarPtr sirius = starNamed("Sirius");
    ASSERT_TRUE(sirius);
    auto page = openStarPage(sirius);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->coordinatesController);
    const std::string before = page->coordinatesController->altitudeValue->text();

    clock += 2.0 / 1440;
    manualMainQueue()->advance(1.0);
    const std::string after = page->coordinatesController->altitudeValue->text();
    EXPECT_EQ(skyView->julianDate(), clock);
    EXPECT_NE(after, before);

    // The same text as a panel refreshed for that moment.
    auto panel = std::make_shared<CoordinatesViewController>();
    panel->object = sirius;
    panel->view();
    panel->update(clock, Location::current());
    EXPECT_EQ(after, panel->altitudeValue->text());

    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    SkyViewController::setShared(nullptr);
    ObjectScreens::reset();
}
