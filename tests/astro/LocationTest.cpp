#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "SolarSystemBodies.h"
#include "TestSupport.h"
#include "astro/DE404Theory.h"
#include "astro/Location.h"
#include "astro/Rotator.h"
#include "foundation/FileUtil.h"
#include "foundation/PropertyList.h"
#include "platform/NotificationCenter.h"

using namespace orvella;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
using fakes::kLyPerKm;

using FakeEarth = fakes::Earth;
using fakes::kSiderealDay;
using fakes::kSpinZeroDate;

struct WithEarth : ::testing::Test {
    std::shared_ptr<FakeEarth> earth = std::make_shared<FakeEarth>();
    void SetUp() override { setHomePlanet(earth); }
    void TearDown() override {
        Location::setCurrent(nullptr);
        setHomePlanet(nullptr);
    }
};

Vec3d radec(double ra, double dec) {
    return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
}

} // namespace

TEST_F(WithEarth, ClampsThePlace) {
    Location loc;
    loc.setWithLongitude(-4.0, 2.0);
    EXPECT_EQ(loc.latitude, 1.5706963267948966);
    EXPECT_EQ(loc.longitude, -3.141492653589793);
    loc.longitude = 9; // plain setters store what they are given
    EXPECT_EQ(loc.longitude, 9);
}

// Meeus Example 12.a: GMST at 1987 April 10 0h UT is 13h10m46.3668s.
TEST_F(WithEarth, SpinGivesGreenwichMeanSiderealTime) {
    Mat3d spin = earth->rot->spinMatrixAtTime(2446895.5);
    double angle = std::atan2(spin(1, 0), spin(0, 0));
    if (angle < 0) angle += 2 * kPi;
    double seconds = angle / (2 * kPi) * 86400.0;
    EXPECT_NEAR(seconds, 13 * 3600 + 10 * 60 + 46.3668, 0.1);
}

// Meeus Example 13.b: Venus from the US Naval Observatory, 1987 April 10 19:21:00 UT, apparent
// RA 23h09m16.641s, Dec -6d43'11.61": azimuth 68.0337 deg west of south, altitude 15.1249 deg.
TEST_F(WithEarth, HorizontalCoordinatesOfVenus) {
    Location loc(38.92139 * kDeg, -77.06556 * kDeg, earth);
    double t = 2446896.30625;
    Vec3d v = radec((23 + 9.0 / 60 + 16.641 / 3600) * 15 * kDeg, -(6 + 43.0 / 60 + 11.61 / 3600) * kDeg);
    precessVector(v, 1, t); // of date to J2000
    Vec2d h = loc.horizontalCoordinates(v * 12.3, t);
    double arcsec = kDeg / 3600;
    EXPECT_NEAR(h[0], (68.0337 + 180) * kDeg, 20 * arcsec);
    EXPECT_NEAR(h[1], 15.1249 * kDeg, 20 * arcsec);
}

TEST_F(WithEarth, AzimuthConventions) {
    Location loc(0.7, 0.3, earth);
    double t = 2460000.5;
    Mat3d h = loc.horizonMatrixAtTime(t);
    Vec3d north = h.row(0), west = h.row(1), up = h.row(2);
    // Due north is 2 pi (or, when rounding puts it a hair east, just above 0): never negative.
    double az = loc.horizontalCoordinates(north, t)[0];
    EXPECT_TRUE(az > 2 * kPi - 1e-12 || (az > 0 && az < 1e-12)) << az;
    EXPECT_LE(az, 2 * kPi);
    // A hair west of north stays just below 2 pi rather than wrapping to a negative angle.
    EXPECT_NEAR(loc.horizontalCoordinates(north + west * 1e-6, t)[0], 2 * kPi - 1e-6, 1e-9);
    EXPECT_NEAR(loc.horizontalCoordinates(-west, t)[0], kPi / 2, 1e-12);
    EXPECT_NEAR(loc.horizontalCoordinates(-north, t)[0], kPi, 1e-12);
    EXPECT_NEAR(loc.horizontalCoordinates(up, t)[1], kPi / 2, 1e-12);
    // North, west, up is right-handed.
    EXPECT_NEAR(north.cross(west).dot(up), 1.0, 1e-12);
    // The observer stands on the ellipsoid: about 6370 km from the centre at 40 deg latitude.
    EXPECT_NEAR(loc.positionAtTime(t).length() / kLyPerKm, 6369.3, 1.0);
}

TEST_F(WithEarth, BroadcastsOnlyTheCurrentObserverAndOnlyAfterAKilometre) {
    int broadcasts = 0;
    ObserverToken token(NotificationCenter::shared().addObserver(
        "locationChanged", [&](const std::string&, const Value&) { ++broadcasts; }));
    Location other;
    other.setWithLongitude(1.0, 0.5);
    EXPECT_EQ(broadcasts, 0);
    EXPECT_NE(other.magneticDeclination, 0.0);

    auto cur = Location::current();
    EXPECT_TRUE(cur->useLocationManager);
    cur->setWithLongitude(-2.0, -0.4); // far from any earlier broadcast place
    EXPECT_EQ(broadcasts, 1);
    cur->setWithLongitude(-2.0 + 0.0001, -0.4); // about 0.6 km
    EXPECT_EQ(broadcasts, 1);
    cur->setWithLongitude(-2.0 + 0.0002, -0.4); // about 1.2 km from the last broadcast place
    EXPECT_EQ(broadcasts, 2);
}

TEST_F(WithEarth, ValidityAndDescription) {
    auto fixed = std::make_shared<FixedLocationManager>();
    LocationManager::setShared(fixed);
    Location loc;
    EXPECT_FALSE(loc.isValid());
    loc.setCoordinate({45, 7.5});
    EXPECT_TRUE(loc.isValid());
    loc.useLocationManager = true;
    EXPECT_FALSE(loc.isValid());
    fixed->fix = GeoCoordinate{-33.9, 18.4};
    loc.update();
    EXPECT_NEAR(loc.coordinate().latitude, -33.9, 1e-12);
    EXPECT_TRUE(loc.isValid());

    loc.setCoordinate({45, 7.5});
    loc.magneticDeclination = 0.1;
    EXPECT_EQ(
        loc.description(),
        "(Location latitude = 45.000000 deg longitude = 7.500000 deg parent = Earth mDec = 5.7296 deg)");
    LocationManager::setShared(std::make_shared<FixedLocationManager>());
}

TEST_F(WithEarth, SettingsFileRoundTripAndDamage) {
    test::TempHome home;
    Location::loadSettings(); // no file: a warning, nothing else
    auto cur = Location::current();
    cur->setWithLongitude(0.25, 0.75);
    cur->useLocationManager = false;
    Location::saveSettings();
    auto saved = readFile(home.path() / "Location.plist");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->substr(0, 8), "bplist00");

    Location::setCurrent(nullptr);
    Location::loadSettings();
    EXPECT_EQ(Location::current()->latitude, 0.75);
    EXPECT_EQ(Location::current()->longitude, 0.25);
    EXPECT_FALSE(Location::current()->useLocationManager);

    // Partial and corrupt files give (0, 0) with location services on.
    for (std::string bytes : {propertyListXml(Value(ValueDict{{"latitude", 0.5}, {"longitude", 0.2}})),
                              std::string("\x01\x02garbage"), std::string()}) {
        writeFileAtomically(home.path() / "Location.plist", bytes);
        Location::loadSettings();
        EXPECT_EQ(Location::current()->latitude, 0);
        EXPECT_EQ(Location::current()->longitude, 0);
        EXPECT_TRUE(Location::current()->useLocationManager);
    }
}

// A place picked by name keeps its name over a restart; a file of an older version, without a name, is
// read as before; a place moved away from the named one is saved without the name.
TEST_F(WithEarth, ThePlacesNameIsSavedAndReadBack) {
    test::TempHome home;
    const auto path = home.path() / "Location.plist";
    auto cur = Location::current();
    cur->setWithLongitude(2.4397, 0.6227); // Tokyo
    cur->useLocationManager = false;
    cur->setName("Tokyo");
    Location::saveSettings();
    Location::setCurrent(nullptr);
    Location::loadSettings();
    EXPECT_EQ(Location::current()->name(), "Tokyo");
    EXPECT_EQ(Location::current()->latitude, 0.6227);

    ASSERT_TRUE(writeFileAtomically(
        path, propertyListBinary(
                  Value(ValueDict{{"latitude", 0.75}, {"longitude", 0.25}, {"useLocationManager", false}}))));
    Location::loadSettings();
    EXPECT_EQ(Location::current()->latitude, 0.75);
    EXPECT_EQ(Location::current()->name(), "");

    Location::current()->setName("Somewhere");
    Location::current()->setWithLongitude(0.5, 0.75); // far from where it was named
    Location::saveSettings();
    const auto decoded = Location::decodeSettings(*readFile(path));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name, "");
}

// A file the reader takes (under its 8 KiB) is written back within it: a long name with one character
// beyond ASCII doubles in a binary property list (UTF-16), so the name is cut to 256 characters, never
// inside a character, as a bookmark's is.
TEST_F(WithEarth, APlaceWithALongNameIsWrittenWithinWhatIsReadBack) {
    test::TempHome home;
    const auto path = home.path() / "Location.plist";
    std::string name = "\xC3\xA9"; // é
    name += std::string(7700, 'a');
    const std::string xml = propertyListXml(Value(ValueDict{
        {"latitude", 0.6227}, {"longitude", 2.4397}, {"useLocationManager", false}, {"name", name}}));
    ASSERT_LE(xml.size(), Location::kMaxSettingsBytes);
    ASSERT_GT(propertyListBinary(Value(ValueDict{{"name", name}})).size(), Location::kMaxSettingsBytes);
    ASSERT_TRUE(writeFileAtomically(path, xml));
    Location::setCurrent(nullptr);
    Location::loadSettings();
    EXPECT_EQ(Location::current()->latitude, 0.6227);
    Location::saveSettings();
    const auto written = readFile(path);
    ASSERT_TRUE(written);
    EXPECT_LE(written->size(), Location::kMaxSettingsBytes);
    Location::setCurrent(nullptr);
    Location::loadSettings();
    EXPECT_EQ(Location::current()->latitude, 0.6227);
    EXPECT_EQ(Location::current()->name(), "\xC3\xA9" + std::string(255, 'a'));
    // Cut by characters: 300 two-byte letters keep 256 of them, whole.
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "\xC3\xA9";
    Location::current()->setName(accents);
    EXPECT_EQ(Location::current()->name().size(), 512u);
}

TEST_F(WithEarth, ADamagedPlaceIsKeptAsABackupBeforeQuitWritesTheDefault) {
    test::TempHome home;
    const auto path = home.path() / "Location.plist";
    // A binary list of 200,000 nested arrays (it overflowed the stack inside the property-list library),
    // then a list with a text where the latitude belongs.
    const std::string deep = test::deepBinaryPropertyList(200000, 3);
    const std::string textLatitude = propertyListBinary(
        Value(ValueDict{{"latitude", Value("north")}, {"longitude", 0.2}, {"useLocationManager", false}}));

    for (const std::string& damaged : {deep, textLatitude}) {
        ASSERT_TRUE(writeFileAtomically(path, damaged));
        Location::loadSettings();
        EXPECT_EQ(Location::current()->latitude, 0);
        EXPECT_TRUE(Location::current()->useLocationManager);
        Location::saveSettings(); // as at quit
        EXPECT_EQ(readFile(home.path() / "Location.plist.bak"), damaged);
        struct stat st {};
        ASSERT_EQ(::stat((home.path() / "Location.plist.bak").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        auto written = readFile(path);
        ASSERT_TRUE(written);
        EXPECT_TRUE(Location::decodeSettings(*written));
    }
}

TEST_F(WithEarth, AnOversizedPlaceIsNotReadAndKept) {
    test::TempHome home;
    const auto path = home.path() / "Location.plist";
    // A readable place with a large value beside it: no place needs this much.
    const std::string padded = propertyListBinary(Value(ValueDict{{"latitude", 0.5},
                                                                  {"longitude", 0.2},
                                                                  {"useLocationManager", false},
                                                                  {"padding", std::string(200000, 'x')}}));
    ASSERT_TRUE(Location::decodeSettings(padded));
    ASSERT_TRUE(writeFileAtomically(path, padded));
    Location::loadSettings();
    EXPECT_EQ(Location::current()->latitude, 0);
    EXPECT_TRUE(Location::current()->useLocationManager);
    EXPECT_EQ(readFile(home.path() / "Location.plist.bak"), padded);
}

TEST_F(WithEarth, ADamagedPlaceThatIsALinkLeavesItsTargetAsItIs) {
    test::TempHome home;
    test::TempDir elsewhere;
    const auto target = elsewhere.path() / "notes.txt";
    ASSERT_TRUE(writeFileAtomically(target, "someone's notes"));
    std::filesystem::create_symlink(target, home.path() / "Location.plist");
    Location::loadSettings();
    Location::saveSettings(); // as at quit
    EXPECT_EQ(readFile(target), "someone's notes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() / "Location.plist.bak"));
    EXPECT_FALSE(std::filesystem::is_symlink(home.path() / "Location.plist"));
}

TEST_F(WithEarth, PlacesThatAreNotNumbersAreRefused) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    Location loc;
    loc.setCoordinate({45, 7.5});
    for (auto [lon, lat] :
         {std::pair{nan, 0.5}, std::pair{0.5, nan}, std::pair{inf, 0.5}, std::pair{0.5, -inf}}) {
        loc.setWithLongitude(lon, lat);
        EXPECT_NEAR(loc.coordinate().latitude, 45, 1e-12);
        EXPECT_NEAR(loc.coordinate().longitude, 7.5, 1e-12);
        EXPECT_TRUE(std::isfinite(loc.magneticDeclination));
    }
    EXPECT_TRUE(loc.isValid());
    loc.latitude = nan;
    EXPECT_FALSE(loc.isValid());

    // A stored place that is not a number gives the default observer.
    test::TempHome home;
    writeFileAtomically(home.path() / "Location.plist",
                        propertyListBinary(Value(ValueDict{
                            {"latitude", nan}, {"longitude", 0.2}, {"useLocationManager", false}})));
    EXPECT_FALSE(Location::decodeSettings(*readFile(home.path() / "Location.plist")));
    Location::loadSettings();
    EXPECT_EQ(Location::current()->latitude, 0);
    EXPECT_EQ(Location::current()->longitude, 0);
    EXPECT_TRUE(Location::current()->useLocationManager);
}

TEST_F(WithEarth, TheSavedPlaceIsReadableByTheUserOnly) {
    test::TempHome home;
    mode_t saved = ::umask(0);
    Location::current()->setWithLongitude(0.25, 0.75);
    Location::saveSettings();
    ::umask(saved);
    struct stat st {};
    ASSERT_EQ(::stat((home.path() / "Location.plist").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
