// The details screen of a moving object computes its positions for the observer at the moment it shows:
// the sky view's date brought up to the clock and the observer placed at that date. The sky view's
// camera stays where the last frame put it while a menu covers the sky, minutes behind.
//
// The reference is an independent computation with ERFA (the IAU SOFA library): the Moon's geocentric
// place from eraMoon98, the observer's geocentric place from the WGS84 position (eraGd2gc) turned into
// the celestial frame by the IAU 2006/2000A celestial-to-terrestrial matrix (eraC2t06a).

#include <gtest/gtest.h>

#include <cmath>

#include <erfa.h>

#include "DetailsPageSupport.h"
#include "ScreensTestSupport.h"
#include "app/SkyViewController.h"
#include "foundation/Locale.h"
#include "screens/ObjectDetailsViewController.h"
#include "screens/PositionDetailsViewController.h"
#include "sky/MovingObject.h"

using namespace orvella;
using namespace orvella::test;

namespace {

constexpr double kAuMetres = 1.495978707e11;
constexpr double kArcsecond = M_PI / 180 / 3600;

// The Moon's direction (unit vector, GCRS) seen from the WGS84 place at UTC Julian date t.
Vec3d moonFromObserver(double t, double latitude, double longitude) {
    double a1, a2, tt1, tt2;
    eraUtctai(t, 0, &a1, &a2);
    eraTaitt(a1, a2, &tt1, &tt2);
    double moon[2][3];
    eraMoon98(tt1, tt2, moon);
    double rc2t[3][3], terrestrial[3], celestial[3];
    eraC2t06a(tt1, tt2, t, 0, 0, 0, rc2t); // UT1 taken as UTC: under a second of time
    eraGd2gc(1, longitude, latitude, 0, terrestrial);
    eraTrxp(rc2t, terrestrial, celestial);
    Vec3d d;
    for (int i = 0; i < 3; ++i)
        d[i] = moon[0][i] - celestial[i] / kAuMetres;
    return d.normalized();
}

const ObjectDetailsDelegate::Entry* row(const std::vector<ObjectDetailsDelegate::Section>& sections,
                                        const std::string& title) {
    for (const auto& s : sections)
        for (const auto& e : s.entries)
            if (e.title == title) return &e;
    return nullptr;
}

class DetailsMoment : public SolarSystemScreenTest {
protected:
    void SetUp() override {
        SolarSystemScreenTest::SetUp();
        savedLocale = localisationLocale();
        setCurrentLocaleIdentifier("en_GB");
        setLocalisationLocale(Locale::autoupdatingCurrent());
        skyView = std::make_shared<SkyViewController>(true);
        skyView->nowJulianDate = [this] { return clock; };
        skyView->setNowFlag(true);
        skyView->setJulianDate(clock);
        SkyViewController::setShared(skyView);
    }
    void TearDown() override {
        SkyViewController::setShared(nullptr);
        setCurrentLocaleIdentifier(std::nullopt);
        setLocalisationLocale(savedLocale);
        SolarSystemScreenTest::TearDown();
    }
    std::optional<Locale> savedLocale;
    std::shared_ptr<SkyViewController> skyView;
    double clock = 2461120.3; // 2026-03-21 19:12 UTC
};

} // namespace

// The last frame at the clock's time, then two minutes with the sky covered: the page opened then gives
// the Moon where ERFA puts it for that moment, seen from Greenwich, to 5".
TEST_F(DetailsMoment, MoonPositionIsTheObserversAtThePagesMoment) {
    skyView->update(); // the last sky frame: the camera at the observer of this moment
    const Vec3d frameCamera = skyView->camera.position;
    clock += 2.0 / 1440;

    auto moon = MovingObject::moon();
    ASSERT_TRUE(moon);
    auto screen = std::make_shared<ObjectDetailsViewController>(moon);
    screen->view()->resize(360, 640);
    screen->rebuild();
    EXPECT_EQ(skyView->julianDate(), clock);
    EXPECT_EQ(skyView->camera.position, frameCamera); // no frame ran

    const auto* position = row(screen->delegate().sections, "Position (J2000.0)");
    ASSERT_TRUE(position && position->subTitle);
    const auto location = Location::current();
    const Vec3d expected = moonFromObserver(clock, location->latitude, location->longitude);
    EXPECT_LT(test::arcsecondsBetween(test::parseRaDec(*position->subTitle), expected), 5)
        << *position->subTitle;
    // The frame's moment is far off: the Moon and the observer moved (the Earth alone some 3,600 km).
    const Vec3d atFrame = moonFromObserver(clock - 2.0 / 1440, location->latitude, location->longitude);
    EXPECT_GT(test::arcsecondsBetween(atFrame, expected), 30);
}

// The position page at the sky's moment, which while "now" is on is the clock's: its equatorial row
// against ERFA for the clock's time, and again after two minutes without a frame (the page's refresh
// brings the sky's date up to the clock).
TEST_F(DetailsMoment, MoonPositionPageIsTheObserversAtTheClockWhileTheSkyRunsAtNow) {
    auto moon = MovingObject::moon();
    ASSERT_TRUE(moon);
    auto page = std::make_shared<PositionDetailsViewController>();
    page->object = moon;
    const auto location = Location::current();
    for (int refresh = 0; refresh < 2; ++refresh) {
        SCOPED_TRACE(refresh);
        page->update();
        const auto& sections = page->delegate().sections;
        ASSERT_EQ(sections.size(), 1u);
        const auto* equatorial = row(sections, "Equatorial");
        ASSERT_TRUE(equatorial && equatorial->subTitle);
        const Vec3d expected = moonFromObserver(clock, location->latitude, location->longitude);
        EXPECT_LT(test::arcsecondsBetween(test::parseRaDec(*equatorial->subTitle), expected), 5)
            << *equatorial->subTitle;
        clock += 2.0 / 1440;
    }
}
