#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sstream>
#include <thread>

#include "RenderSupport.h"
#include "TestSupport.h"
#include "foundation/Logger.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "render/MetalTextures.h"

using namespace orvella;

namespace {

void writeJpeg(const std::filesystem::path& path, int w, int h, std::array<std::uint8_t, 3> rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < w; ++x)
        row.insert(row.end(), rgb.begin(), rgb.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

// Captures the logger's lines while it lives.
struct LogCapture {
    std::ostringstream lines;
    LogCapture() { Logger::shared().setOutput(&lines); }
    ~LogCapture() { Logger::shared().setOutput(&std::cerr); }
    int count(const std::string& text) const {
        int n = 0;
        for (auto at = lines.str().find(text); at != std::string::npos; at = lines.str().find(text, at + 1))
            ++n;
        return n;
    }
};

} // namespace

TEST(Textures, SafeNamesStayInsideTheirFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"PSBall", "PSBall"},
        {"M 31.jpg", "M 31.jpg"},
        {"../../etc/passwd", "___.._etc_passwd"},
        {"a/b\\c", "a_b_c"},
        {".hidden", "_hidden"},
        {"Sgr A*", "Sgr A_"},
        {"caf\xc3\xa9", "caf__"},
        {"", ""},
    };
    for (auto [name, safe] : cases)
        EXPECT_EQ(safeTextureName(name), safe) << name;
}

TEST(Textures, StarSpritesAreBuiltIn) {
    test::renderDevice();
    for (const char* name : {"PSBall", "PSFlare", "PSBurst1", "PSBurst2", "PSBurst3"}) {
        auto texture = cachedTextureNamed(name);
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->width(), texture->height());
        // Transparent at the corner, opaque white at the centre.
        auto bytes = texture->getBytes();
        EXPECT_EQ(bytes[3], 0) << name;
        std::size_t centre = (std::size_t(texture->height() / 2) * std::size_t(texture->width()) +
                              std::size_t(texture->width() / 2)) *
                             4;
        EXPECT_GT(bytes[centre + 3], 200) << name;
        EXPECT_EQ(cachedTextureNamed(name), texture); // cached
    }
}

TEST(Textures, PicturesDecodedAheadLoadTheSame) {
    test::renderDevice();
    const auto direct = loadNamedTexture("horizon");
    ASSERT_TRUE(direct);
    // Decoded on another thread, an unknown name skipped; the load then takes the decoded picture.
    std::thread([] { prepareNamedTextureImages({"horizon", "no such picture"}); }).join();
    const auto prepared = loadNamedTexture("horizon");
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->width(), direct->width());
    EXPECT_EQ(prepared->height(), direct->height());
    EXPECT_EQ(prepared->getBytes(), direct->getBytes());
    EXPECT_EQ(prepared->knownOpaque, direct->knownOpaque);
    // Taken once: the next load decodes the file again.
    EXPECT_EQ(loadNamedTexture("horizon")->getBytes(), direct->getBytes());
}

TEST(Textures, AbsentNameReturnsNothingWithoutTouchingTheCache) {
    test::renderDevice();
    std::size_t before = textureCache().count();
    EXPECT_EQ(cachedTexture(std::nullopt), nullptr);
    EXPECT_EQ(cachedImageTexture(std::nullopt), nullptr);
    EXPECT_EQ(cachedCubeTexture(std::nullopt), nullptr);
    EXPECT_EQ(textureCache().count(), before);
}

TEST(Textures, MissingTextureIsLoggedOnce) {
    test::renderDevice();
    LogCapture log;
    EXPECT_EQ(cachedTexture(std::string("noSuchSprite")), nullptr);
    EXPECT_EQ(cachedTexture(std::string("noSuchSprite")), nullptr);
    EXPECT_EQ(log.count("name: noSuchSprite"), 1);
    EXPECT_TRUE(textureCache().contains("noSuchSprite"));

    EXPECT_EQ(cachedImageTexture(std::string("noSuchArt.png")), nullptr);
    EXPECT_EQ(log.count("cannot find noSuchArt.png"), 1);
}

TEST(Textures, BundleTextureFallsBackToJpegAndMakesACube) {
    test::renderDevice();
    test::TempDir bundle;
    writeJpeg(bundle.path() / "jpegOnlyMap.jpg", 8, 48, {200, 100, 50});
    auto texture = loadBundleTexture(bundle.path(), "jpegOnlyMap", {});
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->height(), 48);
    auto bytes = texture->getBytes();
    EXPECT_NEAR(int(bytes[0]), 200, 3);
    EXPECT_NEAR(int(bytes[1]), 100, 3);
    EXPECT_NEAR(int(bytes[2]), 50, 3);

    // The same file as a cube map of six 8 x 8 faces, with mipmaps.
    auto cube = cachedCubeTexture(std::string("jpegOnlyMap"), bundle.path());
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->textureType(), gpu::TextureType::typeCube);
    EXPECT_EQ(cube->width(), 8);
    EXPECT_EQ(cube->mipmapLevelCount(), 4);
}

TEST(Textures, ImageTextureIsFlippedAndMipmapped) {
    test::renderDevice();
    test::TempDir bundle;
    gpu::Image picture(4, 2);
    for (int x = 0; x < 4; ++x) {
        picture.pixel(x, 0)[0] = 255; // top row red
        picture.pixel(x, 1)[2] = 255; // bottom row blue
        picture.pixel(x, 0)[3] = picture.pixel(x, 1)[3] = 255;
    }
    picture.writePng(bundle.path() / "art.png");
    auto texture = cachedImageTexture(std::string("art.png"), bundle.path());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->mipmapLevelCount(), 3);
    auto bytes = texture->getBytes();
    EXPECT_EQ(bytes[2], 255); // row 0 is the picture's bottom (blue)
    EXPECT_EQ(bytes[0], 0);
}

TEST(Textures, ImageFromTextureSwapsBlueAndRed) {
    auto& device = test::renderDevice();
    auto texture =
        device.makeTexture(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::bgra8Unorm, 2, 1, false));
    std::array<std::uint8_t, 8> bytes = {10, 20, 30, 255, 40, 50, 60, 255};
    texture->replaceRegion(0, 0, 2, 1, 0, 0, bytes.data());
    auto image = imageFromTexture(*texture);
    ASSERT_TRUE(image);
    EXPECT_EQ(std::vector<std::uint8_t>(image->rgba.begin(), image->rgba.end()),
              (std::vector<std::uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));
    auto depth =
        device.makeTexture(gpu::TextureDescriptor::texture2D(gpu::PixelFormat::depth32Float, 2, 1, false));
    EXPECT_FALSE(imageFromTexture(*depth));
}

TEST(TextTextures, SiriusHasTheSizeOfItsFont) {
    test::ensureGuiApplication();
    AttributedText sirius{"Sirius", "Helvetica", 12, false, Vec4f(1.0f, 1.0f, 1.0f, 1.0f)};
    // Helvetica's advance widths (Adobe AFM, per 1000 em): S 667, i 222, r 333, i 222, u 556, s 500, so
    // 2.5 em = 30 points at 12 points; Liberation Sans has the same widths.
    Vec2d size = measureText(sirius, 220, 200);
    EXPECT_NEAR(size[0], 30.0, 0.05);
    // One line: ascent + descent of Liberation Sans (1854 + 434 per 2048 em).
    EXPECT_NEAR(size[1], 12.0 * (1854 + 434) / 2048, 0.5);

    test::renderDevice();
    setMainScreenScale(2);
    auto texture = makeTextTexture(sirius, true, 220, 200);
    setMainScreenScale(1);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), int(std::ceil((size[0] + 4) * 2)));
    EXPECT_EQ(texture->height(), int(std::ceil((size[1] + 4) * 2)));
    // A long text wraps inside the box.
    Vec2d wrapped = measureText({"Sirius Sirius Sirius Sirius Sirius Sirius Sirius Sirius"}, 100, 200);
    EXPECT_LE(wrapped[0], 100);
    EXPECT_GT(wrapped[1], 3 * size[1]);
}

TEST(TextTextures, OutlineIsADarkRimAroundWhiteGlyphs) {
    test::ensureGuiApplication();
    AttributedText sirius{"Sirius", "Helvetica", 12, false, Vec4f(1.0f, 1.0f, 1.0f, 1.0f)};
    gpu::Image plain = renderTextImage(sirius, false, 220, 200, 2);
    gpu::Image outlined = renderTextImage(sirius, true, 220, 200, 2);
    ASSERT_EQ(plain.width, outlined.width);
    outlined.writePng(std::filesystem::path(ORVELLA_TEST_BINARY_DIR) / "sirius.png"); // for inspection
    int rim = 0, white = 0, plainCovered = 0, outlinedCovered = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            const auto* p = plain.pixel(x, y);
            const auto* o = outlined.pixel(x, y);
            plainCovered += p[3] > 0;
            outlinedCovered += o[3] > 0;
            // Black at alpha 224 where the plain text has nothing.
            if (p[3] == 0 && o[3] >= 200 && o[3] <= 230 && o[0] < 30) ++rim;
            if (p[3] == 255 && o[0] == 255 && o[3] == 255) ++white;
        }
    }
    EXPECT_GT(rim, 50);
    EXPECT_GT(white, 20);
    EXPECT_GT(outlinedCovered, plainCovered);
    // Nothing is drawn in the 2-point margin's outer point.
    for (int x = 0; x < plain.width; ++x)
        EXPECT_EQ(outlined.pixel(x, 0)[3], 0);
}

TEST(TextTextures, CachedByTextAndAttributesAndStoredBottomRowFirst) {
    test::ensureGuiApplication();
    test::renderDevice();
    // A text no other test draws: the cache lives for the whole run.
    AttributedText white{"Vega (cache)", "Helvetica", 14, false, Vec4f(1.0f, 1.0f, 1.0f, 1.0f)};
    AttributedText red = white;
    red.color = Vec4f(1.0f, 0.0f, 0.0f, 1.0f);
    auto a = cachedTextTexture(white, true, 220, 200);
    auto b = cachedTextTexture(red, true, 220, 200);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(cachedTextTexture(white, true, 220, 200), a);

    // Read back as a picture, the texture shows the text upright: the same picture drawn again at the
    // scale the texture was made at, give or take the rasteriser's rounding at the glyphs' edges (drawn
    // upside down, nearly every inked pixel would differ).
    gpu::Image expected = renderTextImage(white, true, 220, 200, mainScreenScale());
    auto image = imageFromTexture(*a);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->height, expected.height);
    ASSERT_EQ(image->width, expected.width);
    int mismatches = 0, inked = 0;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            inked += expected.pixel(x, y)[1] > 128;
            mismatches += std::abs(int(image->pixel(x, y)[1]) - int(expected.pixel(x, y)[1])) > 24;
        }
    EXPECT_GT(inked, 20);
    EXPECT_LE(mismatches, 4) << "of " << inked << " inked pixels";
}

TEST(TextureCache, KeepsNullMarkersAndDropsLeastRecentlyUsedFirst) {
    TextureCache cache("test", 2);
    int made = 0;
    auto maker = [&] {
        ++made;
        return std::shared_ptr<gpu::Texture>();
    };
    cache.objectForKey("a", maker);
    cache.objectForKey("b", maker);
    cache.objectForKey("a", maker); // hit: "b" is now the least recently used
    EXPECT_EQ(made, 2);
    cache.objectForKey("c", maker); // over capacity: "b" goes
    EXPECT_TRUE(cache.contains("a"));
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("c"));
    EXPECT_EQ(TextureCache::shared().name(), "MetalTextures");
}

// The application's memory warning: each texture cache drops its least recently used fifth (rounded
// down), and says so in its log line.
TEST(TextureCache, MemoryWarningDropsTheLeastRecentlyUsedFifth) {
    auto none = [] { return std::shared_ptr<gpu::Texture>(); };
    TextureCache few("Few", 100);
    for (int i = 0; i < 4; ++i)
        few.objectForKey("f" + std::to_string(i), none);
    TextureCache many("Many", 100);
    for (int i = 0; i < 10; ++i)
        many.objectForKey("t" + std::to_string(i), none);
    many.objectForKey("t0", none); // read just before the warning
    std::ostringstream log;
    Logger::shared().setOutput(&log);
    NotificationCenter::shared().post(applicationDidReceiveMemoryWarning);
    Logger::shared().setOutput(&std::cerr);
    EXPECT_NE(log.str().find("Few: Recieved memory warning, released 0 objects"), std::string::npos)
        << log.str();
    EXPECT_NE(log.str().find("Many: Recieved memory warning, released 2 objects"), std::string::npos)
        << log.str();
    EXPECT_EQ(few.count(), 4u);
    EXPECT_EQ(many.count(), 8u);
    EXPECT_TRUE(many.contains("t0"));
    EXPECT_FALSE(many.contains("t1"));
    EXPECT_FALSE(many.contains("t2"));
    EXPECT_TRUE(many.contains("t3"));
}
