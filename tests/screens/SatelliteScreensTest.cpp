// The satellite pages: the ground track's pieces, samples and arrowhead, the sightings list (searched on
// a worker, shown on the main queue), a sighting's events, sky-chart positions, and its calendar and
// notification reminders.

#include <chrono>
#include <cmath>
#include <thread>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "IcsReader.h"
#include "ScreensTestSupport.h"
#include "astro/SatellitePasses.h"
#include "foundation/Formatting.h"
#include "platform/CalendarStore.h"
#include "platform/DispatchQueue.h"
#include "platform/Styles.h"
#include "screens/CoordinatesViewController.h"
#include "screens/DetailsFormatting.h"
#include "screens/GroundTrackMapView.h"
#include "screens/MoonPhaseViewController.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/ObjectScreensRegistry.h"
#include "screens/SatelliteDetailsViewController.h"
#include "screens/SightingViewController.h"
#include "screens/SightingsViewController.h"
#include "sky/MovingObjectCodable.h"
#include "sky/ObjectScreens.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kEpoch = 2458139.5; // 2018 January 20, just after the element set's epoch

// The International Space Station on its element set of 2018 January 20.
MovingObjectPtr spaceStation() {
    return MovingObject::fromCodable(MovingObjectCodable::decode(nlohmann::json::parse(
        R"({"keywords":["satellite"],"names":{"common":{"default":"ISS"},"uniqueId":"t1998-067A"},)"
        R"("data":{"norad":25544,"mass_kg":419725,"cospar":"1998-067A"},)"
        R"("orbit":{"className":"OrbitSGP4","parentId":"p3",)"
        R"("line1":"1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",)"
        R"("line2":"2 25544  51.6418 328.1458 0003524 320.7547  75.2537 15.54307937 96380"},)"
        R"("brightness":{"model":"sphere","H":-1.3},"wikilinks":{}})")));
}

// A calendar store that answers at once, granting or refusing, and keeps what it saves.
class FakeCalendar : public CalendarStore {
public:
    bool grant = true;
    std::vector<CalendarEvent> saved;
    void requestAccessToEvents(AccessCompletion completion) override { completion(grant, grant ? "" : "no"); }
    bool save(const CalendarEvent& event, std::string*) override {
        saved.push_back(event);
        return true;
    }
};

class RecordingCenter : public LocalNotificationCenter {
public:
    std::vector<NotificationRequest> added;
    void requestAuthorization(std::function<void(bool, const std::string&)>) override {}
    void getPendingRequests(std::function<void(std::vector<NotificationRequest>)>) override {}
    void add(const NotificationRequest& request) override { added.push_back(request); }
    void removePendingRequests(const std::vector<std::string>&) override {}
    void removeAllPendingRequests() override {}
    void setDelegate(LocalNotificationDelegate*) override {}
    void setBadgeNumber(int) override {}
};

class SatelliteScreens : public SolarSystemScreenTest {
protected:
    void SetUp() override {
        SolarSystemScreenTest::SetUp();
        iss = spaceStation();
        ASSERT_TRUE(iss);
        MovingObject::satellites() = {iss};
        philadelphia = std::make_shared<Location>(39.95 * kDeg, -75.17 * kDeg, MovingObject::homePlanet());
        Location::setCurrent(philadelphia);
        sky->date = kEpoch;
        MovingObject::updateAllToTime(kEpoch);
        iss->updateToTime(kEpoch);
    }
    void TearDown() override {
        CalendarStore::setCurrent(nullptr);
        LocalNotificationCenter::setCurrent(nullptr);
        SolarSystemScreenTest::TearDown();
    }
    SatelliteAppearance firstPass() {
        auto passes =
            appearancesFrom(kEpoch, kEpoch + 4, *philadelphia, 10 * kDeg, *iss, *iss->orbit, kEpoch);
        EXPECT_FALSE(passes.empty());
        return passes.empty() ? SatelliteAppearance() : passes.front();
    }
    void grab(const std::shared_ptr<ui::ViewController>& screen, const std::string& name) {
        screen->view()->resize(380, 1100);
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
        Styles::setUseRedMode(false);
        saveGrab(screen->view(), name + "-regular");
        Styles::setUseRedMode(true);
        saveGrab(screen->view(), name + "-redMode");
        Styles::setUseRedMode(false);
    }
    MovingObjectPtr iss;
    std::shared_ptr<Location> philadelphia;
};

} // namespace

// ---- the ground track ----

TEST(GroundTrack, DateLineSplitsTheTrack) {
    // West to east across the date line: two pieces, no line across the map.
    std::vector<Vec3d> path{{2.9, 0.1, 1}, {3.05, 0.12, 1}, {-3.1, 0.14, 1}, {-2.95, 0.16, 1}};
    auto pieces = GroundTrackMapView::trackSegments(path, 360);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 2u);
    EXPECT_EQ(pieces[1].size(), 2u);
    // Longitude -pi is the left edge, 0 the middle, latitude pi/2 the top of the W x W/2 map.
    QPointF middle = GroundTrackMapView::mapPoint(0, 0, 360);
    EXPECT_DOUBLE_EQ(middle.x(), 180);
    EXPECT_DOUBLE_EQ(middle.y(), 90);
    EXPECT_DOUBLE_EQ(GroundTrackMapView::mapPoint(-M_PI, M_PI / 2, 360).y(), 180);
    // A track without a jump stays one piece.
    EXPECT_EQ(GroundTrackMapView::trackSegments({{0, 0, 1}, {0.1, 0, 1}, {0.2, 0, 1}}, 360).size(), 1u);
    EXPECT_TRUE(GroundTrackMapView::trackSegments({}, 360).empty());
}

TEST(GroundTrack, ArrowNeedsTwoDistinctPointsInTheLastPiece) {
    using Pieces = std::vector<std::vector<QPointF>>;
    EXPECT_FALSE(GroundTrackMapView::arrowHead({}));
    EXPECT_FALSE(GroundTrackMapView::arrowHead(Pieces{{QPointF(1, 1)}}));
    EXPECT_FALSE(GroundTrackMapView::arrowHead(Pieces{{QPointF(1, 1), QPointF(1, 1)}}));
    // The last piece holds one point after the date line: no arrow across the map.
    EXPECT_FALSE(
        GroundTrackMapView::arrowHead(Pieces{{QPointF(350, 10), QPointF(358, 10)}, {QPointF(2, 10)}}));
    // A repeated end point: the arrow uses the last point that differs.
    auto arrow = GroundTrackMapView::arrowHead(Pieces{{QPointF(0, 0), QPointF(10, 0), QPointF(10, 0)}});
    ASSERT_TRUE(arrow);
    EXPECT_EQ((*arrow)[0], QPointF(0, 5));
    EXPECT_EQ((*arrow)[1], QPointF(0, -5));
    EXPECT_EQ((*arrow)[2], QPointF(20, 0));
}

TEST_F(SatelliteScreens, TrackSamplesAndMarker) {
    // Two periods of 92.6 minutes at one-minute steps, the end included: 187 samples.
    auto track = GroundTrackMapView::computeTrack(*iss, kEpoch);
    double period = *iss->orbit->orbitalPeriod();
    EXPECT_NEAR(period * 1440, 92.64, 0.05);
    EXPECT_EQ(track.size(), size_t(std::ceil(2 * period * 1440)) + 1);
    // The marker at the sky view's time is the track's first sample; latitudes stay within the
    // inclination.
    auto point = GroundTrackMapView::subSatellitePoint(*iss, kEpoch);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->x(), track.front().x(), 1e-9);
    EXPECT_NEAR(point->y(), track.front().y(), 1e-9);
    for (const auto& sample : track)
        EXPECT_LE(std::abs(sample.y()), 51.7 * kDeg);

    auto screen = std::make_shared<SatelliteDetailsViewController>();
    screen->object = iss;
    grab(screen, "SatelliteDetailsViewController");
    EXPECT_EQ(screen->titleView()->text(), "ISS");
    EXPECT_EQ(screen->noradLabel->text(), "25544");
    EXPECT_TRUE(screen->crewRow->isHidden());
    EXPECT_EQ(screen->panels().size(), 3u);
}

// ---- sightings ----

TEST_F(SatelliteScreens, PassSearchRunsOnAWorker) {
    auto list = std::make_shared<SightingsViewController>(iss);
    list->view();
    EXPECT_TRUE(list->isSearching());
    auto* queue = manualMainQueue();
    ASSERT_TRUE(queue);
    for (int i = 0; i < 500 && list->isSearching(); ++i) {
        queue->runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(list->isSearching());
    // The element set is years old by the device clock: no passes, one inert row.
    EXPECT_TRUE(list->appearances().empty());
    EXPECT_EQ(list->numberOfRows(*list->tableView(), 0), 1);

    // Rows of passes: whole degrees, signed magnitudes, the icons by the highest altitude.
    SatelliteAppearance pass = firstPass();
    list->setAppearances({pass});
    std::string subtitle = SightingsViewController::rowSubtitle(pass);
    EXPECT_NE(subtitle.find(std::to_string(std::lround(pass.max_elevation / kDeg)) + "\u00B0"),
              std::string::npos)
        << subtitle;
    EXPECT_EQ(SightingsViewController::iconName(60 * kDeg), "star-circle-silver");
    EXPECT_EQ(SightingsViewController::iconName(60.1 * kDeg), "star-circle-gold");
    EXPECT_EQ(SightingsViewController::iconName(30 * kDeg), "empty-24x24");
    EXPECT_EQ(SightingsViewController::iconName(30.1 * kDeg), "star-circle-silver");
    grab(list, "SightingsViewController");
}

TEST(SightingMap, ChartPositions) {
    const double r = 100;
    EXPECT_EQ(SightingMapView::chartPoint(1.234, M_PI / 2, r), QPointF(100, 100)); // the zenith: the centre
    QPointF north = SightingMapView::chartPoint(0, 0, r), east = SightingMapView::chartPoint(M_PI / 2, 0, r);
    EXPECT_NEAR(north.x(), 100, 1e-9);
    EXPECT_NEAR(north.y(), 0, 1e-9);  // north at the top
    EXPECT_NEAR(east.x(), 200, 1e-9); // east on the right
    EXPECT_NEAR(east.y(), 100, 1e-9);
    QPointF halfway = SightingMapView::chartPoint(M_PI, M_PI / 4, r);
    EXPECT_NEAR(halfway.y(), 150, 1e-9);
}

TEST_F(SatelliteScreens, SightingEventsAndReminders) {
    SatelliteAppearance pass = firstPass();
    auto rows = SightingViewController::events(*iss, pass, *philadelphia);
    EXPECT_EQ(rows[1].nameKey, "Maximum elevation");
    EXPECT_NEAR(rows[1].altitude, pass.max_elevation, 0.5 * kDeg);
    for (const auto& row : rows) {
        EXPECT_GT(row.azimuth, 0);
        EXPECT_LE(row.azimuth, 2 * M_PI);
    }
    if (rows[0].nameKey == "Rise") {
        EXPECT_EQ(rows[0].altitude, 0);
    }
    // Due north (2 pi) reads 0 degrees; whole degrees elsewhere, not one significant digit.
    EXPECT_EQ(CoordinatesViewController::azimuthFromNorth(1, 0), 2 * M_PI);
    EXPECT_EQ(details::azimuthDegrees(2 * M_PI), "0\u00B0");
    EXPECT_EQ(details::azimuthDegrees(237 * kDeg), "237\u00B0");
    EXPECT_EQ(details::azimuthDegrees(359.6 * kDeg), "0\u00B0");
    EXPECT_EQ(details::wholeDegrees(47.2 * kDeg), "47\u00B0");

    auto page = std::make_shared<SightingViewController>();
    page->object = iss;
    page->appearance = pass;
    grab(page, "SightingViewController");
    EXPECT_EQ(page->titleView()->text(), "ISS");
    EXPECT_EQ(page->mapView->pts.size(),
              size_t(std::floor((pass.t_disappear - pass.t_appear) * 14400 + 1e-9)) + 1);

    // The calendar reminder: the pass with an alarm ahead of it, as .ics text.
    auto event = SightingViewController::reminderEvent(*iss, pass, 15);
    EXPECT_EQ(event.title, "ISS visible");
    EXPECT_EQ(event.alarmOffsets, std::vector<double>{-900});
    auto calendar = readIcs(icsText(event, "u", event.startDate));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->children.at(0).children.at(0).value("TRIGGER;RELATED=START"), "-PT15M");

    auto fake = std::make_shared<FakeCalendar>();
    CalendarStore::setCurrent(fake);
    page->scheduleAlertForMinutesAhead(0);
    ASSERT_EQ(fake->saved.size(), 1u);
    EXPECT_EQ(fake->saved[0].alarmOffsets, std::vector<double>{0});
    EXPECT_EQ(fake->saved[0].startDate, dateFromJulianDate(pass.t_appear));
    // A refused access is told to the user.
    fake->grant = false;
    page->scheduleAlertForMinutesAhead(15);
    manualMainQueue()->runPending();
    EXPECT_EQ(fake->saved.size(), 1u);
    auto* alert = dynamic_cast<ui::AlertController*>(page->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Calendar access was refused");

    // The notification: made before the pass, none once it has begun.
    auto before =
        SightingViewController::notificationRequest(pass, dateFromJulianDate(pass.t_appear - 1.0 / 24));
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->timeInterval, 3600, 1);
    EXPECT_NE(before->content.title.find("ISS"), std::string::npos);
    EXPECT_FALSE(SightingViewController::notificationRequest(pass, dateFromJulianDate(pass.t_appear + 1e-4)));
}

// The generic page's rows open the registered sightings list (a satellite's "Visible" row) and the
// moon-phase calendar (the Moon's "Phase" row); the satellite page's button opens the list too.
TEST_F(SatelliteScreens, RegisteredPagesOpenFromTheRows) {
    registerObjectScreens();
    auto screen = std::make_shared<ObjectDetailsViewController>(iss);
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    navigation->view()->resize(360, 640);
    screen->rebuild();
    auto selectRow = [&](const std::string& title) {
        for (const auto& section : screen->delegate().sections)
            for (const auto& entry : section.entries)
                if (entry.title == title && entry.onSelection) return entry.onSelection();
        ADD_FAILURE() << "no row " << title;
    };
    selectRow("Visible");
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto list = std::dynamic_pointer_cast<SightingsViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->object(), iss);

    auto moonScreen = std::make_shared<ObjectDetailsViewController>(MovingObject::moon());
    auto moonNavigation = std::make_shared<ui::NavigationController>(moonScreen);
    moonScreen->rebuild();
    for (const auto& section : moonScreen->delegate().sections)
        for (const auto& entry : section.entries)
            if (entry.title == "Phase" && entry.onSelection) entry.onSelection();
    ASSERT_EQ(moonNavigation->viewControllers().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<MoonPhaseViewController>(moonNavigation->viewControllers().back()));

    auto details = std::make_shared<SatelliteDetailsViewController>();
    details->object = iss;
    auto detailsNavigation = std::make_shared<ui::NavigationController>(details);
    details->view();
    details->sightingsTapped();
    ASSERT_EQ(detailsNavigation->viewControllers().size(), 2u);
    EXPECT_TRUE(
        std::dynamic_pointer_cast<SightingsViewController>(detailsNavigation->viewControllers().back()));
    ObjectDetailsViewController::resetPageMakers();
    ObjectScreens::reset();
}

// The present sub-satellite point, in the texts under the map and as the map's marker, is where the
// satellite is by the device clock over the body it circles, while the sky view shows another moment (from
// which the track starts). The picture is seen with the sky camera's up direction at the sky's moment.
TEST_F(SatelliteScreens, PresentPointFollowsTheDeviceClock) {
    const double present = kEpoch + 0.3;
    sky->up = Vec3d(0, 0.6, 0.8);
    std::vector<RenderRequest> pictures;
    ObjectScreens::setPictureRenderer([&](const RenderRequest& request) -> PicturePtr {
        pictures.push_back(request);
        return nullptr;
    });
    auto screen = std::make_shared<SatelliteDetailsViewController>();
    screen->object = iss;
    screen->deviceClock = [present] { return present; };
    screen->view()->resize(380, 1100);
    screen->beginAppearanceTransition(true, false);
    screen->endAppearanceTransition();
    ObjectScreens::reset();

    auto earth = std::dynamic_pointer_cast<MovingObject>(iss->parent.lock());
    ASSERT_TRUE(earth);
    const Vec2d now = GroundTrackMapView::subSatellitePoint(*earth, *iss, present);
    const Vec2d atSkyMoment = GroundTrackMapView::subSatellitePoint(*earth, *iss, kEpoch);
    EXPECT_EQ(screen->latitudeLabel->text(), latitudeString(now.y()));
    EXPECT_EQ(screen->longitudeLabel->text(), longitudeString(now.x()));
    EXPECT_NE(screen->longitudeLabel->text(), longitudeString(atSkyMoment.x()));
    EXPECT_EQ(screen->groundTrackMapView->deviceClock(), present);
    ASSERT_FALSE(screen->groundTrackMapView->path.empty());
    EXPECT_NEAR(screen->groundTrackMapView->path.front().x(), atSkyMoment.x(), 1e-9);

    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.back().up, sky->up);
    EXPECT_EQ(pictures.back().julianDate, kEpoch);
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
}
