#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "SolarSystemBodies.h"
#include "astro/ObserverPosition.h"
#include "events/ReminderScheduler.h"
#include "platform/Translate.h"

using namespace orvella;

namespace {
constexpr double kDeg = std::numbers::pi / 180;
constexpr double kT = 2460676.5 + 22.0 / 24; // 2025-01-01 22:00 UT, night at 40 N 0 E

// An object standing at a fixed azimuth and altitude for the observer at kT.
class Placed : public CelestialObject {
public:
    Placed(std::string name, double magnitude) : name_(std::move(name)), magnitude_(magnitude) {}
    void place(const Location& observer, double azimuthDeg, double altitudeDeg) {
        Mat3d h = observer.horizonMatrixAtTime(kT); // rows north, west, zenith
        double az = azimuthDeg * kDeg, alt = altitudeDeg * kDeg;
        Vec3d local(std::cos(alt) * std::cos(az), -std::cos(alt) * std::sin(az), std::sin(alt));
        position_ = observerPositionAtTime(observer, kT) + h.transposed() * local * 1e-3;
    }
    std::string name() const override { return name_; }
    std::optional<std::string> uniqueId() const override { return "x" + name_; }
    Vec3d positionAtTime(double) const override { return position_; }
    double apparentMagnitudeAtTime(const Vec3d&, double) const override { return magnitude_; }

private:
    std::string name_;
    double magnitude_;
    Vec3d position_;
};

struct Reminders : ::testing::Test {
    std::shared_ptr<fakes::Earth> earth = std::make_shared<fakes::Earth>();
    std::shared_ptr<Location> saved = Location::current();
    Location observer{40 * kDeg, 0.0, earth};
    void SetUp() override { setHomePlanet(earth); }
    void TearDown() override {
        Location::setCurrent(saved);
        setHomePlanet(nullptr);
    }
    std::shared_ptr<Placed> at(const std::string& name, double magnitude, double az, double alt) {
        auto p = std::make_shared<Placed>(name, magnitude);
        p->place(observer, az, alt);
        return p;
    }
    std::vector<std::string> names(const ReminderScheduler::Arrangement& a) {
        std::vector<std::string> list;
        for (const auto& o : a.objects)
            list.push_back(o->name());
        return list;
    }
};
} // namespace

TEST(ReminderScheduler, Sentences) {
    EXPECT_EQ(ReminderScheduler::joinedNameList({}), "");
    EXPECT_EQ(ReminderScheduler::joinedNameList({"Mars"}), "Mars");
    EXPECT_EQ(ReminderScheduler::joinedNameList({"Mars", "Jupiter", "Saturn"}), "Mars, Jupiter and Saturn");
    EXPECT_EQ(ReminderScheduler::arrangementSentence({"Venus"}, 270 * kDeg, 10 * kDeg),
              "Venus is bright low in the western sky");
    EXPECT_EQ(ReminderScheduler::arrangementSentence({"Jupiter", "Saturn"}, 135 * kDeg, 30 * kDeg),
              "Jupiter and Saturn are together in the southeastern sky");
    EXPECT_EQ(ReminderScheduler::arrangementSentence({"Vega"}, 0, 60 * kDeg),
              "Vega is bright high in the northern sky");
    auto& s = ReminderScheduler::shared();
    EXPECT_EQ(s.enabledKey(), "notification.reminder.isEnabled");
    EXPECT_EQ(s.recalculationInterval(), 0.0);
}

TEST_F(Reminders, ArrangementsGroupRankAndDropTheLoneMoon) {
    auto jupiter = at("Jupiter", -2.5, 120, 40);
    auto moon = at("Moon", -12, 125, 45); // within 10 degrees of Jupiter
    auto mars = at("Mars", 0.5, 250, 30);
    auto saturn = at("Saturn", 0.8, 259, 30); // about 7.8 degrees from Mars
    auto faint = at("Faint", 2.0, 200, 50);   // magnitude exactly 2 does not qualify
    auto low = at("Low", -1, 10, 5);          // altitude exactly 5 degrees does not qualify
    auto moonAlone = at("Moon", -12, 300, 50);
    auto list =
        ReminderScheduler::arrangements({jupiter, mars, saturn, faint, low, moon}, moon.get(), observer, kT);
    ASSERT_EQ(list.size(), 4u);
    // Jupiter's and the Moon's groups tie; the planet comes first.
    EXPECT_EQ(names(list[0]), (std::vector<std::string>{"Jupiter", "Moon"}));
    EXPECT_EQ(names(list[1]), (std::vector<std::string>{"Moon", "Jupiter"}));
    EXPECT_EQ(list[0].m, list[1].m);
    EXPECT_NEAR(list[0].m, -2.5 * std::log10(std::pow(10, 12 / 2.5) + std::pow(10, 2.5 / 2.5)), 1e-9);
    EXPECT_EQ(names(list[2]), (std::vector<std::string>{"Mars", "Saturn"}));
    EXPECT_NEAR(list[0].horizontalCoordinates[0], 120 * kDeg, 1e-6);
    EXPECT_NEAR(list[0].horizontalCoordinates[1], 40 * kDeg, 1e-6);

    EXPECT_TRUE(ReminderScheduler::arrangements({moonAlone}, moonAlone.get(), observer, kT).empty());
    // 11 degrees apart two planets are two arrangements.
    auto a = at("A", 0, 180, 20);
    auto b = at("B", 0, 191.7, 20); // 11 degrees of arc at altitude 20
    EXPECT_EQ(ReminderScheduler::arrangements({a, b}, nullptr, observer, kT).size(), 2u);
    EXPECT_EQ(ReminderScheduler::arrangements({a, b}, nullptr, observer, kT)[0].objects.size(), 1u);
}

TEST_F(Reminders, DarknessMovesForwardByGrowingSteps) {
    class SunObject : public CelestialObject {
    public:
        Vec3d positionAtTime(double) const override { return Vec3d(0, 0, 0); }
    } sun;
    // 22:00 UT is dark at 40 N 0 E.
    EXPECT_EQ(ReminderScheduler::darkTimeFrom(kT, sun, observer), kT);
    // From 12:00 UT the tries are 13:00, 15:00, 18:00: the Sun is below -6 degrees by 18:00 in January.
    auto dark = ReminderScheduler::darkTimeFrom(2460676.5 + 0.5, sun, observer);
    ASSERT_TRUE(dark);
    EXPECT_NEAR(*dark, 2460676.5 + 18.0 / 24, 1e-9);
    // Midsummer at 70 N the Sun never goes down.
    Location north{70 * kDeg, 0.0, earth};
    EXPECT_FALSE(ReminderScheduler::darkTimeFrom(2460847.5, sun, north));
}

TEST_F(Reminders, NothingForOtherLanguagesOrAnInvalidPlace) {
    std::string language = Translate::translateLanguage();
    Location::setCurrent(std::make_shared<Location>(40 * kDeg, 0.0, earth));
    Translate::setTranslateLanguage("de");
    EXPECT_TRUE(ReminderScheduler::shared().calculateNotificationsAt(kT).empty());
    Translate::setTranslateLanguage("en-GB");
    Location::setCurrent(std::make_shared<Location>(0.0, 0.0, earth));
    EXPECT_EQ(ReminderScheduler::shared().createReminderAlertAt(kT), nullptr);
    EXPECT_TRUE(ReminderScheduler::shared().calculateNotificationsAt(kT).empty());
    Translate::setTranslateLanguage(language);
}
