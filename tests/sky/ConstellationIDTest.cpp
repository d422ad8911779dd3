#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <set>

#include <erfa.h>

#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/PropertyList.h"
#include "sky/ConstellationID.h"

using namespace orvella;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

Vec3d unitVector(double raDeg, double decDeg) {
    return Vec3d(std::cos(decDeg * kDeg) * std::cos(raDeg * kDeg),
                 std::cos(decDeg * kDeg) * std::sin(raDeg * kDeg), std::sin(decDeg * kDeg));
}

std::optional<std::string> builtInAt(const Vec3d& v) {
    return ConstellationID::constellationAt(v[0], v[1], v[2]);
}

Mat3d erfaPrecession(double jdTT) {
    double r[3][3];
    eraPmat76(2400000.5, jdTT - 2400000.5, r);
    return Mat3d::fromRows({r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]});
}

ConstellationID::Blocks smallTable() {
    auto json = parseJson(R"([[-30, [[12, "South"]]],
                             [10, [[6, "A"], [12, "B"]]],
                             [90, [[24, "North"]]],
                             [91, [[24, "Cap"]]]])");
    return *ConstellationID::parseBlocks(*json);
}

std::optional<std::string> smallAt(double raHours, double decDeg) {
    auto v = unitVector(raHours * 15.0, decDeg);
    return ConstellationID::constellationAt(smallTable(), Mat3d::identity(), v[0], v[1], v[2]);
}

} // namespace

// The precession to the boundary epoch (the planetary theory's) agrees with ERFA's IAU 1976
// precession matrix within two arcseconds over these four centuries.
TEST(ConstellationID, PrecessionMatchesErfa) {
    for (double jd : {ConstellationID::kBoundaryEpoch, 2433282.4235, 2488069.5, 2305447.5}) {
        Mat3d ours = ConstellationID::precessionFromJ2000(jd);
        Mat3d reference = erfaPrecession(jd);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(ours(r, c), reference(r, c), 1e-5) << jd << " " << r << c;
    }
    // The frame in use (made at the start, or again by the planetary theory when the planets load) is
    // that precession, to rounding.
    const Mat3d inUse = ConstellationID::inverseBoundaryEpochMatrix();
    const Mat3d precession = ConstellationID::precessionFromJ2000(ConstellationID::kBoundaryEpoch);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(inUse(r, c), precession(r, c), 1e-14) << r << c;
}

// Roman (1987), the test positions published with the table (equinox 1950.0), turned into the J2000
// scene frame; and two J2000 positions near the pole and the UMa boundary.
TEST(ConstellationID, PublishedPositions) {
    const Mat3d fromB1950 = erfaPrecession(2433282.4235).transposed();
    struct Case {
        double raHours, decDeg;
        const char* name;
    };
    const Case roman1950[] = {{9.0000, 65.0000, "Ursa Major"},
                              {23.5000, -20.0000, "Aquarius"},
                              {5.1200, 9.1200, "Orion"},
                              {9.4555, -19.9000, "Hydra"},
                              {12.8888, 22.0000, "Coma Berenices"},
                              {15.6687, -12.1234, "Libra"},
                              {19.0000, -40.0000, "Corona Australis"},
                              {6.2222, -81.1234, "Mensa"}};
    for (const auto& c : roman1950)
        EXPECT_EQ(builtInAt(fromB1950 * unitVector(c.raHours * 15, c.decDeg)), c.name) << c.raHours;

    EXPECT_EQ(builtInAt(unitVector(9.0 * 15, 65.0)), "Ursa Major");
    EXPECT_EQ(builtInAt(unitVector((23.0 + 59.0 / 60.0) * 15, -89.0)), "Octans");
}

// Bright stars at their Hipparcos J2000 places that lie close enough to a boundary that leaving out the
// precession from 2000 to 1875 would put them in a neighbouring constellation.
TEST(ConstellationID, StarsNearBoundariesAtJ2000) {
    struct Case {
        double raDeg, decDeg;
        const char* name;
    };
    const Case stars[] = {
        {81.5730, 28.6075, "Taurus"},        // Elnath, beta Tau (Auriga without precession)
        {3.3090, 15.1836, "Pegasus"},        // Algenib, gamma Peg
        {219.9021, -60.8340, "Centaurus"},   // Rigil Kentaurus, alpha Cen
        {306.4119, -56.7351, "Pavo"},        // Peacock, alpha Pav
        {257.5945, -15.7249, "Ophiuchus"},   // Sabik, eta Oph
        {111.0238, -29.3031, "Canis Major"}, // Aludra, eta CMa
        {76.9624, -5.0864, "Eridanus"},      // Cursa, beta Eri
        {2.0969, 29.0904, "Andromeda"},      // Alpheratz, alpha And
    };
    for (const auto& s : stars) {
        const Vec3d v = unitVector(s.raDeg, s.decDeg);
        EXPECT_EQ(builtInAt(v), s.name) << s.raDeg;
        EXPECT_EQ(builtInAt(v * 7.3e4), s.name) << "length does not matter";
    }
    // Without the precession Elnath falls into Auriga: the frame matters.
    const Vec3d elnath = unitVector(81.5730, 28.6075);
    EXPECT_EQ(ConstellationID::constellationAt(ConstellationID::blocks(), Mat3d::identity(), elnath[0],
                                               elnath[1], elnath[2]),
              "Auriga");
}

// Every constellation's label point in the built-in figure file lies inside that constellation, and
// the table names all 88.
TEST(ConstellationID, BuiltInLabelPointsLieInTheirConstellations) {
    auto path = bundleResource("constellations_vintor", "plist");
    ASSERT_TRUE(path);
    auto figures = readPropertyListFile(*path);
    ASSERT_TRUE(figures && figures->list());
    ASSERT_EQ(figures->list()->size(), 88u);
    for (const Value& f : *figures->list()) {
        const std::string name = *f.find("name")->asString();
        const double ra = *f.find("ra")->asNumber(), dec = *f.find("dec")->asNumber();
        EXPECT_EQ(builtInAt(Vec3d(std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec))),
                  name);
    }
    std::set<std::string> names;
    for (const auto& band : ConstellationID::blocks())
        for (const auto& entry : band.entries)
            names.insert(*entry.name);
    EXPECT_EQ(names.size(), 88u);
}

TEST(ConstellationID, FrameCanBeReplaced) {
    const Mat3d saved = ConstellationID::inverseBoundaryEpochMatrix();
    ConstellationID::setInverseBoundaryEpochMatrix(Mat3d::identity());
    const Vec3d elnath = unitVector(81.5730, 28.6075);
    EXPECT_EQ(builtInAt(elnath), "Auriga");
    ConstellationID::setInverseBoundaryEpochMatrix(saved);
    EXPECT_EQ(builtInAt(elnath), "Taurus");
}

// Limits are strict: a direction on a band's or entry's limit belongs to the next one.
TEST(ConstellationID, LimitsAndSearchOrder) {
    EXPECT_EQ(smallAt(3, -40), "South");
    EXPECT_EQ(smallAt(3, -30), "A");      // on the band limit: next band
    EXPECT_EQ(smallAt(6, 0), "B");        // on the entry limit: next entry
    EXPECT_EQ(smallAt(18, -40), "North"); // no entry of the first two bands above 18 h: passed over
    EXPECT_EQ(smallAt(18, 80), "North");
    auto pole = ConstellationID::constellationAt(smallTable(), Mat3d::identity(), 0, 0, 1);
    EXPECT_EQ(pole, "Cap"); // dec 90 matches only a limit above 90
    // Right ascension in [0, 24): just below 24 h, not negative.
    auto table = *ConstellationID::parseBlocks(*parseJson(R"([[90, [[23.99, "Before"], [24, "Last"]]]])"));
    EXPECT_EQ(ConstellationID::constellationAt(table, Mat3d::identity(), 1, -0.001, 0), "Last");
    EXPECT_EQ(ConstellationID::constellationAt(table, Mat3d::identity(), 0, 0, 0), std::nullopt);
}

TEST(ConstellationID, MalformedTables) {
    for (const char* text :
         {R"({"a": 1})", R"([[10]])", R"([["x", []]])", R"([[10, [[1]]]])", R"([[10, [["1", "A"]]]])"})
        EXPECT_EQ(ConstellationID::parseBlocks(*parseJson(text)), std::nullopt) << text;
    // A name that is not text matches, and answers nothing.
    auto table = *ConstellationID::parseBlocks(*parseJson(R"([[90, [[24, 7]]]])"));
    EXPECT_EQ(ConstellationID::constellationAt(table, Mat3d::identity(), 1, 0, 0), std::nullopt);

    test::TempDir dir;
    EXPECT_TRUE(ConstellationID::loadBlocks(dir.path() / "missing.json").empty());
    std::ofstream(dir.path() / "bad.json") << "[[10, [[1, \"A\"]], 3]";
    EXPECT_TRUE(ConstellationID::loadBlocks(dir.path() / "bad.json").empty());
}
