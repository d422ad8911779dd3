/*
 * Tests the brightness models in five groups: decoding brightness records from JSON and the
 * factory that turns them into calculators; the base class with its linear brightness, detail rows
 * and percent formatting; each photometric law against formulas worked out by hand; published
 * planet magnitudes with the bodies placed by DE404 orbits; and the luminosities of fixed objects.
 * Positions are in light-years throughout, and a small test Body stands in for every AstroObject,
 * with the Sun as a body at the origin. A magnitude of 99 is what the laws return when they have
 * no value.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "astro/ApparentLuminosity.h"
#include "astro/AstroObject.h"
#include "astro/BrightnessCalculatorAsteroid.h"
#include "astro/BrightnessCalculatorComet.h"
#include "astro/BrightnessCalculatorDiffuseSphere.h"
#include "astro/BrightnessCalculatorMallama.h"
#include "astro/BrightnessCalculatorMoon.h"
#include "astro/BrightnessCalculatorSaturn.h"
#include "astro/BrightnessCalculatorUranus.h"
#include "astro/BrightnessDecodable.h"
#include "astro/LuminosityAt1LightYear.h"
#include "astro/OrbitDE404.h"
#include "astro/Rotator.h"
#include "foundation/DecodingError.h"

using namespace orvella;
using json = nlohmann::json;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;
// Test vectors written in AU are multiplied by this so that they are in light-years, like every
// position.
constexpr double kAU = 1.581250740982066e-5; // light-years
// One kilometre in light-years, used to place the Moon at its mean distance given in kilometres.
constexpr double kKm = 1.0570008340246156e-13;

// A body at a fixed place (or following a DE404 orbit), lit by an optional illuminator.
class Body : public AstroObject {
public:
    // The default position is the origin, which is where sun() puts the Sun.
    explicit Body(Vec3d position = Vec3d()) : position(position) {}
    Vec3d position;
    // When non-negative, positionAtTime follows the DE404 orbit with this index and ignores
    // position; the default of -1 keeps the body fixed.
    int de404Index = -1;
    // Returned as illuminator(). When it is null, the Mallama, asteroid and Moon laws give 99, the
    // comet keeps its absolute magnitude, and the sphere is lit from the origin.
    std::shared_ptr<AstroObject> light;
    std::shared_ptr<const Rotator> rot;
    double fraction = 0;

    Vec3d positionAtTime(double t) const override {
        // A new OrbitDE404 is built on each call, and its result is scaled by kAU to light-years.
        return de404Index >= 0 ? OrbitDE404(de404Index).positionAtTime(t) * kAU : position;
    }
    std::optional<std::string> uniqueId() const override { return std::nullopt; }
    std::string description() const override { return "body"; }
    std::shared_ptr<const AstroObject> illuminator() const override { return light; }
    std::shared_ptr<const Rotator> rotator() const override { return rot; }
    // The same set fraction is returned for any observer and time, so a detail row shows it
    // exactly, for example 0.5 as "50.00%".
    double illuminatedFractionFrom(const Vec3d&, double) const override { return fraction; }
};

// A Sun here is just an unlit body at the origin.
std::shared_ptr<Body> sun() {
    return std::make_shared<Body>();
}

// A body lit by the Sun at the origin.
std::shared_ptr<Body> litBody(Vec3d positionAU) {
    // The position is given in AU and stored in light-years.
    auto b = std::make_shared<Body>(positionAU * kAU);
    b->light = sun();
    return b;
}

// Malformed JSON throws nlohmann's parse error; JSON that parses but is not a valid record throws
// DecodingError.
BrightnessDecodable decode(const char* text) {
    return BrightnessDecodable::fromJson(json::parse(text));
}

// Gives the DecodingError message, or "no error" when decoding succeeds, so a table of cases can
// compare plain strings; any other exception propagates.
std::string decodingError(const char* text) {
    try {
        decode(text);
    } catch (const DecodingError& e) {
        return e.what();
    }
    return "no error";
}

// A unit vector from right ascension and declination given in radians.
Vec3d radec(double ra, double dec) {
    return Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec));
}

// A rotation model whose pole points along the given right ascension and declination (degrees).
std::shared_ptr<Rotator> poleAt(double raDeg, double decDeg) {
    // Only the pole direction is read by the ring and aspect tests that use it.
    return std::make_shared<RotatorFixedAxis>(2451545.0, 1.0, radec(raDeg * kDeg, decDeg * kDeg));
}

} // namespace

// ---- The record and the factory

TEST(BrightnessDecodable, ModelsWithoutParameters) {
    // dynamic_pointer_cast yields null both for a calculator of the wrong type and for a null
    // factory result, so each check covers both failures.
    EXPECT_NE(std::dynamic_pointer_cast<BrightnessCalculatorMoon>(
                  makeBrightnessCalculator(decode(R"({"model":"moon"})"))),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BrightnessCalculatorSaturn>(
                  makeBrightnessCalculator(decode(R"({"model":"saturn"})"))),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BrightnessCalculatorUranus>(
                  makeBrightnessCalculator(decode(R"({"model":"uranus"})"))),
              nullptr);
}

TEST(BrightnessDecodable, MissingParametersTakeTheirDefaults) {
    auto asteroid = std::dynamic_pointer_cast<BrightnessCalculatorAsteroid>(
        makeBrightnessCalculator(decode(R"({"model":"asteroid"})")));
    ASSERT_NE(asteroid, nullptr);
    // Absent H0 and Ga decode as zero.
    EXPECT_EQ(asteroid->H0, 0);
    EXPECT_EQ(asteroid->Ga, 0);

    // A sphere without H is 100 (not 99, which would mean "no magnitude").
    auto sphere = makeBrightnessCalculator(decode(R"({"model":"sphere"})"));
    EXPECT_NE(std::dynamic_pointer_cast<BrightnessCalculatorDiffuseSphere>(sphere), nullptr);
    EXPECT_EQ(sphere->absoluteMagnitude(), 100);

    auto comet = std::dynamic_pointer_cast<BrightnessCalculatorComet>(
        makeBrightnessCalculator(decode(R"({"model":"comet","M1":7.5})")));
    ASSERT_NE(comet, nullptr);
    EXPECT_EQ(comet->M1, 7.5);
    // A comet given only M1 gets k1 = 0.
    EXPECT_EQ(comet->k1, 0);

    auto mallama = std::dynamic_pointer_cast<BrightnessCalculatorMallama>(
        makeBrightnessCalculator(decode(R"({"model":"mallama"})")));
    ASSERT_NE(mallama, nullptr);
    EXPECT_TRUE(mallama->polynomials.empty());
}

// A comet has no calculator when M1 is missing, and also when M1 is 99, the "no magnitude" value.
TEST(BrightnessDecodable, CometWithoutM1HasNoModel) {
    EXPECT_EQ(makeBrightnessCalculator(decode(R"({"model":"comet","k1":10})")), nullptr);
    EXPECT_EQ(makeBrightnessCalculator(decode(R"({"model":"comet","M1":99,"k1":10})")), nullptr);
}

// The flare vectors stay as raw JSON on the record, and the calculator is an ordinary diffuse
// sphere carrying H.
TEST(BrightnessDecodable, FlaringSatelliteIsADiffuseSphereWithItsH) {
    auto r = decode(R"({"model":"flares","H":-1.3,"flareVectors":[{"name":"MMA 1","vector":[0,0,1]}]})");
    ASSERT_TRUE(r.flareVectors);
    EXPECT_EQ(*r.flareVectors, json::parse(R"([{"name":"MMA 1","vector":[0,0,1]}])"));
    auto calc = makeBrightnessCalculator(r);
    ASSERT_NE(std::dynamic_pointer_cast<BrightnessCalculatorDiffuseSphere>(calc), nullptr);
    EXPECT_EQ(calc->absoluteMagnitude(), -1.3);
}

// Each record must give exactly this message. Model names are case-sensitive ("Moon" fails), a
// null model counts as missing, a type mismatch names its key, and a top-level array is rejected.
TEST(BrightnessDecodable, Errors) {
    struct Case {
        const char* record;
        const char* message;
    } cases[] = {
        {R"({"H":3})", "Brightness record lacks \"model\""},
        {R"({"model":null})", "Brightness record lacks \"model\""},
        {R"({"model":"Moon"})", "Unknown brightness model \"Moon\""},
        {R"({"model":"planet"})", "Unknown brightness model \"planet\""},
        {R"({"model":3})", "Expected a string for \"model\""},
        {R"({"model":"sphere","H":"3"})", "Expected a number for \"H\""},
        {R"({"model":"comet","k1":true})", "Expected a number for \"k1\""},
        {R"({"model":"sphere","className":1})", "Expected a string for \"className\""},
        {R"({"model":"flares","flareVectors":{}})", "Expected an array for \"flareVectors\""},
        {R"({"model":"mallama","polynomials":[{"max_alpha":50}]})", "Polynomial lacks \"coefficients\""},
        {R"({"model":"mallama","polynomials":[{"coefficients":[1]}]})", "Polynomial lacks \"max_alpha\""},
        {R"({"model":"mallama","polynomials":[{"max_alpha":50,"coefficients":[]}]})",
         "Polynomial has no coefficients"},
        {R"({"model":"mallama","polynomials":[{"max_alpha":50,"coefficients":[1,"2"]}]})",
         "Expected a number for \"coefficients\""},
        {R"([])", "Expected a brightness record"},
    };
    // The record is streamed into the failure message so that a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(decodingError(c.record), c.message) << c.record;
}

TEST(BrightnessDecodable, NullAndUnknownKeysAreIgnored) {
    // "colour" is an unknown key, and H0 and H are null.
    auto r = decode(R"({"model":"asteroid","H0":null,"Ga":0.15,"colour":"grey","H":null})");
    EXPECT_EQ(r.model, BrightnessDecodable::Model::asteroid);
    EXPECT_FALSE(r.H0);
    EXPECT_FALSE(r.H);
    EXPECT_EQ(r.Ga, 0.15);
    // toJson writes only the keys that are present, so the null and unknown keys do not come back.
    EXPECT_EQ(r.toJson(), json::parse(R"({"model":"asteroid","Ga":0.15})"));
}

TEST(BrightnessDecodable, RoundTrip) {
    // Every key is set, including a flare vector without a "vector" field, so the round trip
    // covers each field.
    const char* text = R"({"model":"mallama","className":"X","H":1,"H0":2,"Ga":0.25,"M1":3,"k1":4,
        "flareVectors":[{"name":"a"}],
        "polynomials":[{"max_alpha":50,"coefficients":[-1.5,0.02]},{"max_alpha":180,"coefficients":[2]}]})";
    auto r = decode(text);
    EXPECT_EQ(r.toJson(), json::parse(text));
    // The record compares equal to itself re-decoded from its own JSON.
    EXPECT_EQ(BrightnessDecodable::fromJson(r.toJson()), r);
    // rawValue must give back the exact lowercase spelling for each of the eight model names.
    for (const char* m : {"mallama", "asteroid", "comet", "sphere", "moon", "flares", "saturn", "uranus"})
        EXPECT_EQ(
            BrightnessDecodable::rawValue(decode(("{\"model\":\"" + std::string(m) + "\"}").c_str()).model),
            std::string(m));
}

// ---- The base class and the detail rows

TEST(BrightnessCalculator, BaseClassHasNoValues) {
    // A default-constructed base calculator answers NaN for every value and has no flare vectors.
    BrightnessCalculator base;
    Body body;
    EXPECT_TRUE(std::isnan(base.magnitude(body, Vec3d(), 2451545)));
    EXPECT_TRUE(std::isnan(base.brightness(body, Vec3d(), 2451545)));
    EXPECT_TRUE(std::isnan(base.absoluteMagnitude()));
    EXPECT_TRUE(std::isnan(base.slopeFactor()));
    EXPECT_TRUE(base.flareVectors().empty());
}

TEST(BrightnessCalculator, BrightnessIsTheLinearMagnitude) {
    // The body is 2 AU out on x and the observer is slightly off the Sun–body line, so every law
    // sees a small, non-zero phase angle.
    auto body = litBody(Vec3d(2, 0, 0));
    Vec3d observer = Vec3d(1, 0.2, 0) * kAU;
    std::shared_ptr<BrightnessCalculator> models[] = {
        std::make_shared<BrightnessCalculatorMallama>(
            std::vector<BrightnessCalculatorMallama::Polynomial>{{180, {-1, 0.01}}}),
        std::make_shared<BrightnessCalculatorAsteroid>(10, 0.15),
        std::make_shared<BrightnessCalculatorComet>(8, 10),
        std::make_shared<BrightnessCalculatorDiffuseSphere>(3),
        std::make_shared<BrightnessCalculatorMoon>(),
        std::make_shared<BrightnessCalculatorSaturn>(),
        std::make_shared<BrightnessCalculatorUranus>(),
    };
    for (const auto& m : models) {
        double mag = m->magnitude(*body, observer, 2451545);
        // For every law, brightness must equal 10^(-m/2.5) of its own magnitude.
        EXPECT_DOUBLE_EQ(m->brightness(*body, observer, 2451545), std::pow(10, -mag / 2.5));
    }
    // No magnitude: 99 is the brightness 10^-39.6.
    Body dark(Vec3d(kAU, 0, 0));
    BrightnessCalculatorMoon moon;
    EXPECT_EQ(moon.magnitude(dark, Vec3d(), 2451545), 99);
    EXPECT_DOUBLE_EQ(moon.brightness(dark, Vec3d(), 2451545), std::pow(10.0, -39.6));
}

TEST(BrightnessCalculator, DetailRows) {
    // r = 2 AU and delta = 1 AU at zero phase, so the distance term 5 log10(r delta) is 5 log10 2
    // ≈ 1.505 and the 0.5 phase coefficient multiplies zero.
    auto body = litBody(Vec3d(2, 0, 0));
    body->fraction = 0.5;
    Vec3d observer = Vec3d(1, 0, 0) * kAU;
    BrightnessCalculatorMallama planet({{180, {-1.0, 0.5}}});
    auto rows = planet.detailEntries(*body, observer, 2451545);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, "Apparent Magnitude");
    EXPECT_EQ(rows[0].subTitle, "0.51"); // -1 + 5 log10 2
    EXPECT_EQ(rows[1].title, "Illuminated Fraction");
    EXPECT_EQ(rows[1].subTitle, "50.00%");
    EXPECT_EQ(rows[2].title, "H");
    EXPECT_EQ(rows[2].subTitle, "-1.00");
    // Rows carry neither an image nor a selection action.
    EXPECT_FALSE(rows[0].image);
    EXPECT_FALSE(rows[0].onSelection);

    auto titles = [&](BrightnessCalculator& c) {
        std::vector<std::string> out;
        for (const auto& e : c.detailEntries(*body, observer, 2451545))
            out.push_back(e.title + "=" + e.subTitle.value_or("-"));
        return out;
    };
    BrightnessCalculatorAsteroid asteroid(15, 0.15);
    // 15 + 1.505 = 16.505 rounds to "16.51"; H0 and Ga follow with two decimals.
    EXPECT_EQ(titles(asteroid),
              (std::vector<std::string>{"Apparent Magnitude=16.51", "Illuminated Fraction=50.00%", "H0=15.00",
                                        "Ga=0.15"}));
    BrightnessCalculatorComet comet(6.25, 10);
    // 6.25 + 5 log10 1 + 10 log10 2 = 9.26; the comet has no illuminated-fraction row.
    EXPECT_EQ(titles(comet), (std::vector<std::string>{"Apparent Magnitude=9.26", "M1=6.25", "k1=10.00"}));
    BrightnessCalculatorMoon moon;
    // The Moon gives only the magnitude row and its H.
    EXPECT_EQ(titles(moon).size(), 2u);
    EXPECT_EQ(titles(moon)[1], "H=0.21");
}

TEST(BrightnessCalculator, PercentFormat) {
    // A format with one floating-point conversion and a literal percent sign is used as given.
    EXPECT_EQ(percentString("%.2f%%", 87.35), "87.35%");
    EXPECT_EQ(percentString("%.1f %%", 50), "50.0 %");
    EXPECT_EQ(percentString("%f%%", 1), "1.000000%");
    // A damaged translation cannot reach the formatter.
    EXPECT_EQ(percentString("%s%%", 87.35), "87.35%");
    EXPECT_EQ(percentString("%.2f %.2f", 87.35), "87.35%");
    EXPECT_EQ(percentString("%n", 87.35), "87.35%");
    EXPECT_EQ(percentString("100%", 87.35), "87.35%");
}

// ---- The laws

TEST(BrightnessCalculatorMallama, PolynomialRanges) {
    // Here the phase angle is in degrees. The first polynomial covers angles below 50, and the
    // second covers 50 up to, but not including, 180.
    BrightnessCalculatorMallama m({{50, {1, 0}}, {180, {2, 0.01}}});
    EXPECT_DOUBLE_EQ(m.magnitudeFor(1, 1, 49.9), 1);
    // At exactly 50 the second polynomial applies, 2 + 0.01 × 50 = 2.5, so max_alpha is an
    // exclusive upper bound.
    EXPECT_DOUBLE_EQ(m.magnitudeFor(1, 1, 50), 2.5);
    // r = 2 and delta = 5 give 5 log10 10 = 5.
    EXPECT_DOUBLE_EQ(m.magnitudeFor(2, 5, 0), 1 + 5);
    // No polynomial covers 180 degrees, so the result is 99.
    EXPECT_EQ(m.magnitudeFor(1, 1, 180), 99);
    // The absolute magnitude is the constant term of the first polynomial, and 99 when there are
    // none.
    EXPECT_EQ(m.absoluteMagnitude(), 1);

    BrightnessCalculatorMallama empty;
    auto body = litBody(Vec3d(2, 0, 0));
    EXPECT_EQ(empty.magnitude(*body, Vec3d(kAU, 0, 0), 2451545), 99);
    EXPECT_EQ(empty.absoluteMagnitude(), 99);

    // No illuminator: no magnitude.
    Body dark(Vec3d(2 * kAU, 0, 0));
    EXPECT_EQ(m.magnitude(dark, Vec3d(kAU, 0, 0), 2451545), 99);
}

TEST(BrightnessCalculatorAsteroid, HGLaw) {
    // At zero phase both phase functions are 1, whatever G is.
    auto body = litBody(Vec3d(2, 0, 0));
    Vec3d observer = Vec3d(1, 0, 0) * kAU;
    // Here 5 log10 2 ≈ 1.50515, so 15 gives 16.505.
    for (double G : {0.0, 0.15, 0.5, 1.0})
        EXPECT_NEAR(BrightnessCalculatorAsteroid(15, G).magnitude(*body, observer, 2451545),
                    15 + 5 * std::log10(2.0), 1e-12);
    EXPECT_NEAR(BrightnessCalculatorAsteroid(15, 0.15).magnitude(*body, observer, 2451545), 16.505, 5e-4);

    // 20 degrees of phase: phi1 = exp(-3.33 tan(10 deg)^0.63), phi2 = exp(-1.87 tan(10 deg)^1.22).
    BrightnessCalculatorAsteroid a(15, 0.15);
    // The asteroid's phase angle is in radians; the HG law uses tan(alpha/2) and mixes phi = G
    // phi2 + (1 − G) phi1.
    double u = std::tan(10 * kDeg);
    double phi = 0.15 * std::exp(-1.87 * std::pow(u, 1.22)) + 0.85 * std::exp(-3.33 * std::pow(u, 0.63));
    EXPECT_NEAR(a.magnitudeFor(2, 1, 20 * kDeg), 15 + 5 * std::log10(2.0) - 2.5 * std::log10(phi), 1e-12);

    Body dark(Vec3d(2 * kAU, 0, 0));
    EXPECT_EQ(a.magnitude(dark, observer, 2451545), 99);
}

TEST(BrightnessCalculatorComet, TotalMagnitude) {
    // The law is M1 + 5 log10 delta + k1 log10 r, with r and delta in AU.
    BrightnessCalculatorComet comet(5, 10);
    auto body = litBody(Vec3d(2, 0, 0));
    // The body is at (2, 0, 0) AU, so r = 2.
    Vec3d observer = Vec3d(0, 2, 0) * kAU; // delta = sqrt(8) AU
    EXPECT_NEAR(comet.magnitude(*body, observer, 2451545),
                5 + 5 * std::log10(std::sqrt(8.0)) + 10 * std::log10(2.0), 1e-12);
    EXPECT_EQ(comet.slopeFactor(), 10);
    EXPECT_EQ(comet.absoluteMagnitude(), 5);

    // Without illuminator the comet keeps its absolute magnitude (not 99).
    Body dark(Vec3d(2 * kAU, 0, 0));
    EXPECT_EQ(comet.magnitude(dark, observer, 2451545), 5);
    // The magnitude at 1 AU from the observer is M1 + k1 log10 r, and without an illuminator only
    // M1 remains.
    EXPECT_EQ(comet.absoluteMagnitudeAtTime(2451545, dark), 5);

    // Both forms of the magnitude at 1 AU from the observer use the slope k1.
    EXPECT_NEAR(comet.absoluteMagnitudeAtTime(2451545, *body), 5 + 10 * std::log10(2.0), 1e-12);
    // This form takes r squared in light-years squared: 4 kAU² means r = 2 AU, and (k1/2) log10 r²
    // = k1 log10 r.
    EXPECT_NEAR(comet.absoluteMagnitudeWithSunDistance2(4 * kAU * kAU), 5 + 10 * std::log10(2.0), 1e-12);
    // k1 = 4 at r = 3 AU gives 5 + 4 log10 3.
    EXPECT_NEAR(BrightnessCalculatorComet(5, 4).absoluteMagnitudeWithSunDistance2(9 * kAU * kAU),
                5 + 4 * std::log10(3.0), 1e-12);
}

TEST(BrightnessCalculatorDiffuseSphere, LambertPhaseFunction) {
    // H = 3. From (2, 1, 0) the observer is 1 AU from the body at a right angle to the Sun, so
    // alpha is 90 degrees.
    BrightnessCalculatorDiffuseSphere sphere(3);
    auto body = litBody(Vec3d(2, 0, 0));
    // alpha = 0
    EXPECT_NEAR(sphere.magnitude(*body, Vec3d(1, 0, 0) * kAU, 0), 3 + 5 * std::log10(2.0), 1e-12);
    // alpha = 90 degrees: p = 1/pi, 2.5 log10(pi) = 1.2429 fainter
    EXPECT_NEAR(sphere.magnitude(*body, Vec3d(2, 1, 0) * kAU, 0), 3 + 5 * std::log10(2.0) + 1.2429, 1e-4);
    // Close to the light source the phase term is skipped: r = 0.03 AU, alpha = 90 degrees.
    auto near = litBody(Vec3d(0.03, 0, 0));
    // The result is H alone: neither the phase term nor the distance term (5 log10 0.03 would be
    // about −7.6) is applied.
    EXPECT_NEAR(sphere.magnitude(*near, Vec3d(0.03, 1, 0) * kAU, 0), 3, 1e-12);
    // Without illuminator the Sun at the origin lights it.
    Body unlit(Vec3d(2 * kAU, 0, 0));
    // The unlit body gives the same value as the lit one, because the Sun at the origin is
    // assumed.
    EXPECT_NEAR(sphere.magnitude(unlit, Vec3d(2, 1, 0) * kAU, 0), 3 + 5 * std::log10(2.0) + 1.2429, 1e-4);
}

TEST(BrightnessCalculatorMoon, CubicPhaseLaw) {
    BrightnessCalculatorMoon moon;
    // Full moon at the mean distance (384 399 km from the observer).
    auto full = litBody(Vec3d(1, 0, 0));
    // The observer sits on the Sun side of the Moon, so the phase is zero and −12.774 is the value
    // at the mean distance.
    Vec3d observer = full->position - Vec3d(384399 * kKm, 0, 0);
    EXPECT_NEAR(moon.magnitude(*full, observer, 0), -12.774, 1e-6);
    // Quarter moon at twice the distance.
    Vec3d side = full->position + Vec3d(0, 2 * 384399 * kKm, 0);
    double a = kPi / 2;
    EXPECT_NEAR(moon.magnitude(*full, side, 0),
                -12.774 + 1.9227 * a - 0.5856 * a * a + 0.2765 * a * a * a + 5 * std::log10(2.0), 1e-6);
    // The cubic is in radians.
    EXPECT_EQ(moon.absoluteMagnitude(), 0.21);
}

TEST(BrightnessCalculatorSaturn, RingTilt) {
    BrightnessCalculatorSaturn saturn;
    auto body = litBody(Vec3d(9, 0, 0));
    // The body is 9 AU out on x with z = 0, so the Sun at the origin lies in the ring plane.
    body->rot = std::make_shared<Rotator>(); // pole along z
    // Sun in the ring plane, observer below: opposite sides (or none), b = 0.
    Vec3d below = Vec3d(8, 0, -0.5) * kAU;
    // phaseGeometry returns an optional, so it is checked before r, delta and alpha are read.
    auto g = phaseGeometry(*body, below, 0);
    ASSERT_TRUE(g);
    EXPECT_NEAR(saturn.magnitude(*body, below, 0),
                5 * std::log10(g->r * g->delta) - 8.914 + 0.026 * g->alphaDegrees(), 1e-12);
    // Sun above and observer below the ring plane: b = 0.
    auto lit = std::make_shared<Body>(Vec3d(0, 0, 3) * kAU);
    body->light = lit;
    g = phaseGeometry(*body, below, 0);
    EXPECT_NEAR(saturn.magnitude(*body, below, 0),
                5 * std::log10(g->r * g->delta) - 8.914 + 0.026 * g->alphaDegrees(), 1e-12);
    // Both above: b is the geometric mean of the two latitudes.
    Vec3d above = Vec3d(8, 0, 0.5) * kAU;
    g = phaseGeometry(*body, above, 0);
    // The ring latitudes are 90 degrees minus the angles of g->o and g->s from the pole.
    double bObs = kPi / 2 - g->o.angle(Vec3d(0, 0, 1)), bSun = kPi / 2 - g->s.angle(Vec3d(0, 0, 1));
    // When both latitudes have the same sign, b is their geometric mean and drives the −1.825 sin
    // b and −0.378 sin b exp(−2.25 alpha) ring terms.
    double sb = std::sin(std::sqrt(bObs * bSun)), a = g->alphaDegrees();
    EXPECT_NEAR(saturn.magnitude(*body, above, 0),
                5 * std::log10(g->r * g->delta) - 8.914 - 1.825 * sb + 0.026 * a -
                    0.378 * sb * std::exp(-2.25 * a),
                1e-12);
    // A body without rotation model is taken with its rings edge-on.
    body->rot = nullptr;
    EXPECT_NEAR(saturn.magnitude(*body, above, 0), 5 * std::log10(g->r * g->delta) - 8.914 + 0.026 * a,
                1e-12);
}

TEST(BrightnessCalculatorUranus, PoleAspect) {
    BrightnessCalculatorUranus uranus;
    auto body = litBody(Vec3d(19, 0, 0));
    body->rot = std::make_shared<Rotator>();
    // Seen and lit over the equator: phi = 0.
    Vec3d observer = Vec3d(18, 1, 0) * kAU;
    auto g = phaseGeometry(*body, observer, 0);
    double a = g->alphaDegrees();
    // This is the base Uranus law in phase degrees, before the polar-aspect term.
    double base = 5 * std::log10(g->r * g->delta) - 7.11 + 0.006587 * a + 0.0001045 * a * a;
    EXPECT_NEAR(uranus.magnitude(*body, observer, 0), base, 1e-12);
    // Pole towards the Sun, 45 degrees from the observer: brighter by 0.00084 phi.
    body->rot = poleAt(180, 0);
    g = phaseGeometry(*body, observer, 0);
    // phi is the mean of the absolute latitudes of observer and Sun, each found as |angle from the
    // pole − 90 degrees|; kPi here is 180 degrees in radians.
    double phi = (std::fabs(g->o.angle(radec(kPi, 0)) / kDeg - 90) +
                  std::fabs(g->s.angle(radec(kPi, 0)) / kDeg - 90)) /
                 2;
    EXPECT_DOUBLE_EQ(phi, 67.5); // (45 + 90) / 2
    EXPECT_NEAR(uranus.magnitude(*body, observer, 0), base - 0.00084 * phi, 1e-12);
    EXPECT_EQ(uranus.absoluteMagnitude(), -7.11);
}

// ---- Published magnitudes with the bodies at their DE404 places

namespace {

struct Scene {
    // The Sun stays at the origin while Earth and the planet follow their DE404 orbits, and the
    // planet is lit by the Sun.
    std::shared_ptr<Body> sun = std::make_shared<Body>();
    std::shared_ptr<Body> earth = std::make_shared<Body>();
    std::shared_ptr<Body> planet = std::make_shared<Body>();
    Scene(int index) {
        earth->de404Index = OrbitDE404::kEarthIndex;
        planet->de404Index = index;
        planet->light = sun;
    }
    double magnitude(BrightnessCalculator& law, double t) {
        // The observer is the Earth's DE404 position at the same time t.
        return law.magnitude(*planet, earth->positionAtTime(t), t);
    }
};

std::shared_ptr<BrightnessCalculator> fixtureLaw(const char* planet) {
    // at() throws if the fixture has no entry for the planet.
    json file = json::parse(test::readTextFile(test::fixturePath("brightness/mallama.json")));
    return makeBrightnessCalculator(BrightnessDecodable::fromJson(file.at(planet)));
}

} // namespace

// Venus at greatest eastern elongation, 2020 March 24 22h UT (46.1 degrees): magnitude -4.4.
TEST(PlanetMagnitudes, VenusAtGreatestElongation) {
    Scene scene(2);
    double m = scene.magnitude(*fixtureLaw("Venus"), 2458933.42);
    EXPECT_NEAR(m, -4.4, 0.1);
}

// Jupiter at its opposition of 2022 September 26, the closest since 1963: magnitude -2.9.
TEST(PlanetMagnitudes, JupiterAtACloseOpposition) {
    Scene scene(5);
    double m = scene.magnitude(*fixtureLaw("Jupiter"), 2459849.33);
    EXPECT_NEAR(m, -2.9, 0.1);
}

// Saturn at its opposition of 2003 December 31 with the rings near their widest: magnitude -0.5.
TEST(PlanetMagnitudes, SaturnWithOpenRings) {
    Scene scene(6);
    // The pole's right ascension and declination are in degrees.
    scene.planet->rot = poleAt(40.589, 83.537);
    BrightnessCalculatorSaturn saturn;
    EXPECT_NEAR(scene.magnitude(saturn, 2453005.5), -0.5, 0.1);
    // Without the rings' contribution it would be some 0.8 magnitudes fainter.
    scene.planet->rot = nullptr;
    // Edge-on rings remove the ring term; the check asks only for a value clearly fainter than
    // −0.5 within its 0.1 tolerance.
    EXPECT_GT(scene.magnitude(saturn, 2453005.5), 0.2);
}

// Uranus at its opposition of 2022 November 9: magnitude 5.6.
TEST(PlanetMagnitudes, UranusAtOpposition) {
    Scene scene(7);
    scene.planet->rot = poleAt(257.311, -15.175);
    BrightnessCalculatorUranus uranus;
    EXPECT_NEAR(scene.magnitude(uranus, 2459893.5), 5.6, 0.1);
}

// ---- Luminosities of fixed objects

TEST(Luminosity, ComparesByValue) {
    // The comparison operators compare the wrapped values.
    LuminosityAt1LightYear two{2}, three{3};
    EXPECT_TRUE(two < three);
    EXPECT_TRUE(two <= three);
    EXPECT_FALSE(two == three);
    EXPECT_TRUE(three > two);
    EXPECT_TRUE(three >= LuminosityAt1LightYear{3});
}

// The Sun: apparent magnitude -26.74 at 1 AU, absolute magnitude 4.83.
TEST(Luminosity, SunMagnitudes) {
    // The flux at 1 AU, 10^(26.74/2.5), is scaled by kAU² to 1 light-year by the inverse-square
    // law, since 1 AU is kAU light-years.
    LuminosityAt1LightYear sun{std::pow(10, 26.74 / 2.5) * kAU * kAU};
    EXPECT_NEAR(sun.absoluteMagnitude(), 4.83, 0.01);
    // The distance is in light-years.
    ApparentLuminosity atEarth(sun, kAU);
    EXPECT_NEAR(atEarth.magnitude(), -26.74, 1e-9);
    // A luminosity of 8 seen from 2 light-years is 8 / 2² = 2.
    EXPECT_DOUBLE_EQ(ApparentLuminosity(LuminosityAt1LightYear{8}, 2).value, 2);
}
