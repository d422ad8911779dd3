#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "TestSupport.h"
#include "foundation/Bundle.h"
#include "sky/ConstellationBoundaries.h"
#include "sky/ConstellationLineStyle.h"
#include "sky/SkySphere.h"
#include "sky/VertexFile.h"

using namespace orvella;

namespace {

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string errorOf(const std::string& bytes) {
    try {
        VertexFile::parse(bytes, "vertices_test.bin");
    } catch (const VertexFileError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(VertexFile, FourPointsGiveTwoSegmentsWithUnitW) {
    const std::vector<Vec3f> points = {{1, 2, 3}, {4, 5, 6}, {-7, 8.5f, 9}, {0, 0, 100}};
    VertexFile file = VertexFile::parse(VertexFile::encode(points), "v.bin");
    EXPECT_EQ(file.count, 4);
    ASSERT_EQ(file.coordinates.size(), 12u);
    auto h = file.homogeneousPoints();
    ASSERT_EQ(h.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(h[i], Vec4f(points[i][0], points[i][1], points[i][2], 1.0f)) << i;
}

TEST(VertexFile, LittleEndianLayout) {
    // count 1, then the floats 1, -2, 0.5 as IEEE 754 little-endian words
    const std::string bytes("\x01\x00\x00\x00"
                            "\x00\x00\x80\x3f"
                            "\x00\x00\x00\xc0"
                            "\x00\x00\x00\x3f",
                            16);
    VertexFile file = VertexFile::parse(bytes, "v.bin");
    EXPECT_EQ(file.coordinates, (std::vector<float>{1.0f, -2.0f, 0.5f}));
}

TEST(VertexFile, CountZeroIsEmpty) {
    VertexFile file = VertexFile::parse(VertexFile::encode({}), "v.bin");
    EXPECT_EQ(file.count, 0);
    EXPECT_TRUE(file.homogeneousPoints().empty());
}

TEST(VertexFile, SizeMustMatchCount) {
    std::string good = VertexFile::encode({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(errorOf(good.substr(0, good.size() - 1)),
              "vertices_test.bin: 2 points need 28 bytes, the file has 27");
    EXPECT_EQ(errorOf(good + '\0'), "vertices_test.bin: 2 points need 28 bytes, the file has 29");
    EXPECT_EQ(errorOf(std::string("\x02\x00", 2)),
              "vertices_test.bin: 2 bytes, too short for the point count");
    EXPECT_EQ(errorOf(std::string("\xff\xff\xff\xff", 4)), "vertices_test.bin: negative point count -1");
    // A count that announces more points than any file holds is a size mismatch, not an allocation.
    EXPECT_EQ(errorOf(std::string("\xff\xff\xff\x7f", 4)),
              "vertices_test.bin: 2147483647 points need 25769803768 bytes, the file has 4");
}

TEST(VertexFile, MissingFileIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(VertexFile::read(dir.path() / "vertices_none.bin"), VertexFileError);
}

TEST(ConstellationLineStyle, WordsAndFallback) {
    EXPECT_EQ(figureFileName(ConstellationLineStyle::vintor), "constellations_vintor");
    EXPECT_EQ(vertexFileName(ConstellationLineStyle::chinese), "vertices_chinese");
    EXPECT_EQ(styleWord(ConstellationLineStyle::quelmark), "quelmark");
    EXPECT_EQ(styleWord(ConstellationLineStyle::classic), "classic");
    EXPECT_EQ(constellationLineStyleFromRawValue(3), ConstellationLineStyle::chinese);
    EXPECT_EQ(constellationLineStyleFromRawValue(4), std::nullopt);
    EXPECT_EQ(constellationLineStyleOrDefault(7), ConstellationLineStyle::vintor);
    EXPECT_EQ(constellationLineStyleOrDefault(-1), ConstellationLineStyle::vintor);
    EXPECT_EQ(constellationLineStyleOrDefault(2), ConstellationLineStyle::classic);
}

// Every built-in figure and boundary file reads, holds whole segments, and lies on the sky sphere.
TEST(VertexFile, BuiltInFilesLieOnTheSkySphere) {
    std::vector<std::string> names = {"constellationBoundaries"};
    for (int raw = 0; raw < 4; ++raw)
        names.push_back(vertexFileName(ConstellationLineStyle(raw)));
    for (const auto& name : names) {
        auto path = bundleResource(name, "bin");
        ASSERT_TRUE(path) << name;
        VertexFile file = VertexFile::read(*path);
        EXPECT_GT(file.count, 100) << name;
        EXPECT_EQ(file.count % 2, 0) << name;
        for (std::size_t i = 0; i < file.coordinates.size(); i += 3) {
            const double r =
                std::hypot(file.coordinates[i], file.coordinates[i + 1], file.coordinates[i + 2]);
            ASSERT_NEAR(r, kSkySphereRadius, 1e-3) << name << " point " << i / 3;
        }
    }
}

TEST(ConstellationBoundaries, CountSixGivesThreeSegments) {
    test::TempDir dir;
    auto path = dir.path() / "b.bin";
    writeBytes(path, VertexFile::encode({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}}));
    ConstellationBoundaries b(path);
    EXPECT_EQ(b.nVertices, 6);
    EXPECT_EQ(b.vertices.size(), 18u);
    EXPECT_EQ(b.vertices[15], 1.0f);
}

TEST(ConstellationBoundaries, MissingOrDamagedFileGivesNoPoints) {
    test::TempDir dir;
    ConstellationBoundaries missing(dir.path() / "none.bin");
    EXPECT_EQ(missing.nVertices, 0);
    EXPECT_TRUE(missing.vertices.empty());

    auto path = dir.path() / "short.bin";
    std::string bytes = VertexFile::encode({{1, 0, 0}, {0, 1, 0}});
    writeBytes(path, bytes.substr(0, bytes.size() - 4));
    ConstellationBoundaries damaged(path);
    EXPECT_EQ(damaged.nVertices, 0);
    EXPECT_TRUE(damaged.vertices.empty());
}

TEST(ConstellationBoundaries, SharedReadsTheBundle) {
    auto& b = ConstellationBoundaries::shared();
    EXPECT_GT(b.nVertices, 1000);
    EXPECT_EQ(b.vertices.size(), std::size_t(b.nVertices) * 3);
    EXPECT_EQ(&b, &ConstellationBoundaries::shared());
}
