#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "foundation/Bundle.h"
#include "foundation/PropertyList.h"
#include "sky/ConstellationLineStyle.h"
#include "sky/SkySphere.h"
#include "sky/VertexFile.h"

using namespace orvella;

namespace {

Value readPlist(const std::string& name) {
    auto path = bundleResource(name, "plist");
    if (!path) return Value();
    auto v = readPropertyListFile(*path);
    return v ? *v : Value();
}

} // namespace

// Each figure file is an array of figure dictionaries in the form the constellation loader reads:
// a name, a label point, twelve corner coordinates, and a stretch of its style's vertex file.
TEST(BuiltInFiles, FigureFilesMatchTheirVertexFiles) {
    const std::size_t expectedCount[] = {88, 88, 88, 318};
    for (int raw = 0; raw < 4; ++raw) {
        const auto style = ConstellationLineStyle(raw);
        Value figures = readPlist(figureFileName(style));
        ASSERT_TRUE(figures.list()) << styleWord(style);
        EXPECT_EQ(figures.list()->size(), expectedCount[raw]) << styleWord(style);
        const VertexFile vertices = VertexFile::read(*bundleResource(vertexFileName(style), "bin"));
        std::int64_t covered = 0;
        std::set<std::string> names;
        for (const Value& f : *figures.list()) {
            const std::string name = f.find("name") ? f.find("name")->asString().value_or("") : "";
            EXPECT_FALSE(name.empty());
            names.insert(name);
            const ValueList* corners =
                f.find("vertexCoordinates") ? f.find("vertexCoordinates")->list() : nullptr;
            ASSERT_TRUE(corners && corners->size() == 12) << name;
            for (const Value& c : *corners)
                EXPECT_TRUE(c.isNumber()) << name;
            ASSERT_TRUE(f.find("ra") && f.find("dec") && f.find("magnitude")) << name;
            EXPECT_TRUE(f.find("names")->dict() && f.find("names")->find("default")) << name;
            const auto offset = *f.find("linesOffset")->asInt();
            const auto length = *f.find("linesLength")->asInt();
            EXPECT_EQ(offset, covered) << name; // the stretches follow each other
            EXPECT_EQ(length % 2, 0) << name;
            covered += length;
            if (raw < 3) {
                EXPECT_EQ(f.find("abbreviation")->asString()->size(), 3u) << name;
                EXPECT_GT(*f.find("area")->asNumber(), 60.0) << name;
            }
        }
        EXPECT_EQ(covered, vertices.count) << styleWord(style);
        if (raw < 3) {
            EXPECT_EQ(names.size(), 88u);
        }
    }
}

// The artwork pictures named by the figure files exist, and their corners lie around the sky
// sphere in the direction of the constellation's label.
TEST(BuiltInFiles, ArtworkIsPresentAndPlaced) {
    EXPECT_TRUE(bundleResource("constellationArt/Andromeda", "png"));
    Value figures = readPlist("constellations_vintor");
    ASSERT_TRUE(figures.list());
    int pictures = 0;
    for (const Value& f : *figures.list()) {
        const Value* image = f.find("imageFileName");
        if (!image) continue;
        ++pictures;
        EXPECT_TRUE(bundleResource("constellationArt/" + *image->asString(), "png")) << *image->asString();
        const ValueList& c = *f.find("vertexCoordinates")->list();
        const double ra = *f.find("ra")->asNumber(), dec = *f.find("dec")->asNumber();
        const double label[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        double centre[3] = {0, 0, 0};
        for (int k = 0; k < 12; ++k)
            centre[k % 3] += *c[std::size_t(k)].asNumber() / 4;
        const double r = std::hypot(centre[0], centre[1], centre[2]);
        EXPECT_NEAR(r, kSkySphereRadius, 0.35 * kSkySphereRadius) << *image->asString();
        const double cosAngle = (centre[0] * label[0] + centre[1] * label[1] + centre[2] * label[2]) / r;
        EXPECT_GT(cosAngle, std::cos(50.0 * 3.141592653589793 / 180)) << *image->asString();
    }
    EXPECT_EQ(pictures, 85);
}
