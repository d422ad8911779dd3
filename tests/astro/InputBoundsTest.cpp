// The astronomy readers facing damaged input: element-set epochs, propagation far from the epoch, and
// magnetic-model degrees.

#include <chrono>
#include <sstream>

#include <gtest/gtest.h>

#include "astro/ElementSet.h"
#include "astro/MagneticDeclination.h"
#include "astro/SGP4.h"
#include "astro/Sgp4Propagator.h"
#include "foundation/Logger.h"

using namespace orvella;

namespace {

const std::string kLine1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
const std::string kLine2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";
// A twelve-hour resonant orbit: the deep-space integrator steps from the epoch on every call.
const std::string kMolniya1 = "1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814";
const std::string kMolniya2 = "2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380";

std::string withEpochDay(const std::string& day) {
    std::string line = kLine1;
    line.replace(20, 12, day);
    return line;
}

} // namespace

TEST(ElementSetEpoch, TheDayOfTheYearIsBounded) {
    for (const char* day : {"999999999999", "00000.000000", "00000.999999", "00368.000000", "-0001.000000"}) {
        SCOPED_TRACE(day);
        try {
            twoLineElementsToSatrec(withEpochDay(day), kLine2, ' ', kGravityWgs84);
            ADD_FAILURE() << "accepted";
        } catch (const ElementSetError& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("element set line 1: columns 21-32 (epoch day) must be a day "
                                  "of the year from 1 to 367: \"") +
                          day + "\"");
        }
    }
    for (const char* day : {"00001.000000", "00366.500000", "00367.999999"})
        EXPECT_NO_THROW(twoLineElementsToSatrec(withEpochDay(day), kLine2, ' ', kGravityWgs84)) << day;
}

TEST(SGP4Range, NoPositionFarFromTheEpochAndOneLogLine) {
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    SGP4 molniya(kMolniya1, kMolniya2);
    EXPECT_TRUE(molniya.getDeltaAtTime(molniya.epoch() + 30));
    EXPECT_TRUE(molniya.getDeltaAtTime(molniya.epoch() - SGP4::kMaxPropagationDays));
    auto started = std::chrono::steady_clock::now();
    for (double days : {SGP4::kMaxPropagationDays + 1, -1e6, 1e7, std::nan("")})
        EXPECT_FALSE(molniya.getDeltaAtTime(molniya.epoch() + days)) << days;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 1.0);
    Logger::shared().setOutput(&std::cerr);
    std::string text = log.str();
    EXPECT_NE(text.find("catalogue number 9880 is too far from its epoch"), std::string::npos) << text;
    EXPECT_EQ(text.find("too far"), text.rfind("too far")) << "logged once";
}

TEST(GeomagneticModelBounds, DegreesBeyondThePublishedModelsAreRefused) {
    EXPECT_FALSE(GeomagneticModel::parse("2025.0 WMM\n99998 0 1 2 3 4\n9999\n"));
    EXPECT_FALSE(GeomagneticModel::parse("2025.0 WMM\n  1  0  -29351.8 0.0 12.0 0.0\n134 0 1 2 3 4\n9999\n"));
    EXPECT_FALSE(GeomagneticModel::parse("% ModelName: X\n% Epoch: 2025.0\nM,70000,1,1,2,3,4\n"));
    auto highest = GeomagneticModel::parse("2025.0 WMM\n133 133 1 2 3 4\n9999\n");
    ASSERT_TRUE(highest);
    EXPECT_EQ(highest->nMax, 133);
    EXPECT_EQ(highest->g.size(), 133u * 134u / 2u + 134u);
}
