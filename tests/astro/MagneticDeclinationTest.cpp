#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "astro/MagneticDeclination.h"

using namespace orvella;

namespace {
constexpr double kDeg = 0.017453292519943295;
constexpr double kLyPerKm = 1.0570008340246156e-13;

double jdOfDecimalYear(double year) {
    return 2457023.5 + (year - 2015.0) * 365.256363004;
}
} // namespace

// NOAA's published WMM2025 test values (date, height km, lat, lon, X, Y, Z nT, ..., declination deg).
TEST(MagneticDeclination, MatchesNoaaTestValues) {
    std::ifstream in(test::fixturePath("wmm/wmm2025_test_values.csv"));
    ASSERT_TRUE(in);
    std::string line;
    std::getline(in, line);
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream s(line);
        double v[12];
        char comma;
        for (int i = 0; i < 12; ++i) {
            s >> v[i];
            if (i < 11) s >> comma;
        }
        double year = v[0], alt = v[1], lat = v[2], lon = v[3];
        GeomagneticField f = MagneticDeclination::field(MagneticDeclination::model(), lat, lon, alt, year);
        EXPECT_NEAR(f.x, v[4], 5.0) << line;
        EXPECT_NEAR(f.y, v[5], 5.0) << line;
        EXPECT_NEAR(f.z, v[6], 5.0) << line;
        double decl = MagneticDeclination::magneticDeclinationAt(lon * kDeg, lat * kDeg, alt * kLyPerKm,
                                                                 jdOfDecimalYear(year));
        EXPECT_NEAR(decl / kDeg, v[10], 0.01) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 100);
}

TEST(MagneticDeclination, DecimalYearUsesTheSiderealYear) {
    EXPECT_DOUBLE_EQ(MagneticDeclination::decimalYear(2457023.5), 2015.0);
    EXPECT_DOUBLE_EQ(MagneticDeclination::decimalYear(2457023.5 + 365.256363004), 2016.0);
}

TEST(MagneticDeclination, ExtrapolatesPastTheModelSpan) {
    double d = MagneticDeclination::magneticDeclinationAt(0, 0, 0, jdOfDecimalYear(2045.0));
    EXPECT_TRUE(std::isfinite(d));
    EXPECT_LT(std::fabs(d), 0.5);
}

TEST(GeomagneticModel, ParsesBothFileForms) {
    auto plain = GeomagneticModel::parse("    2020.0  TEST  1/1/2020\n"
                                         "  1  0  -29404.5  0.0  6.7  0.0\n"
                                         "  1  1   -1450.7  4652.9  7.7  -25.1\n"
                                         "  0  1   9 9 9 9\n"
                                         "999999999999999999999999\n"
                                         "  2  0  5 5 5 5\n");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->epoch, 2020.0);
    EXPECT_EQ(plain->name, "TEST");
    EXPECT_EQ(plain->nMax, 1);
    EXPECT_EQ(plain->h[2], 4652.9);
    EXPECT_EQ(plain->hDot[2], -25.1);

    auto header = GeomagneticModel::parse("% ModelName: HDR\n% Epoch: 2010.5\n% IntStaticDeg: 1\n"
                                          "M,1,0,-29000.0,0.0,1.0,0.0\nM,1,1,-1500.0,4600.0,2.0,-3.0\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, "HDR");
    EXPECT_EQ(header->epoch, 2010.5);
    EXPECT_EQ(header->g[2], -1500.0); // n = 1, m = 1

    EXPECT_FALSE(GeomagneticModel::parse("garbage"));
}
