#include <gtest/gtest.h>

#include "foundation/AppStyle.h"
#include "foundation/Color.h"
#include "foundation/FontNames.h"
#include "foundation/LabelStyles.h"
#include "foundation/ObjectPlotPoint.h"

using namespace orvella;

TEST(Color, HexParser) {
    struct Case {
        const char* hex;
        Color color;
    };
    const Case cases[] = {
        {"", Color::black()},
        {"ff0000", {1, 0, 0, 1}},
        {"00000077", {0, 0, 0, 119 / 255.0}},
        {"0000007", {0, 0, 0, 1}},                  // the alpha pair needs eight characters
        {"zz00ffff", {0, 0, 1, 1}},                 // an unreadable pair reads 0
        {"a0a0d7ff00", Color::fromHex("a0a0d7ff")}, // characters after the eighth are ignored
        {"A0a0D7", {160 / 255.0, 160 / 255.0, 215 / 255.0, 1}},
        {"f", {0, 0, 0, 1}},
        {"ffff", {1, 1, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color::fromHex(c.hex), c.color) << c.hex;
}

TEST(AppStyle, Palettes) {
    AppStyleRegular regular;
    AppStyleRedMode red;
    EXPECT_EQ(regular.name, "regular");
    EXPECT_EQ(red.name, "redMode");
    EXPECT_EQ(regular.brightest, Color::white());
    EXPECT_EQ(red.brightest, Color::fromHex("ff0000ff"));
    EXPECT_EQ(regular.neutralDarkest, red.neutralDarkest);
    EXPECT_EQ(regular.primaryBright, Color::fromHex("a0a0d7ff"));
    EXPECT_EQ(red.primaryDarker, Color::fromHex("140000ff"));
    // Every colour of the red look is pure red.
    for (const Color& c : {red.brightest, red.neutralBright, red.primaryBright, red.primaryMedium,
                           red.primaryDark, red.primaryDarker, red.secondary, red.tertiary}) {
        EXPECT_EQ(c.green, 0);
        EXPECT_EQ(c.blue, 0);
    }
}

TEST(LabelStyles, SizesColoursAndConstellationExtras) {
    LabelStyles normal = LabelStyles::build(1.0);
    LabelStyles large = LabelStyles::build(1.5);
    const TextAttributes LabelStyles::*styles[] = {
        &LabelStyles::starLabelStyle,         &LabelStyles::compassLabelStyle,
        &LabelStyles::compassSmallLabelStyle, &LabelStyles::greekLabelStyle,
        &LabelStyles::planetLabelStyle,       &LabelStyles::constellationLabelStyle,
        &LabelStyles::deepSkyLabelStyle};
    const double normalSizes[] = {16, 16, 10, 16, 16, 16, 14};
    const double largeSizes[] = {24, 24, 15, 24, 24, 24, 21};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ((normal.*styles[i]).font->pointSize, normalSizes[i]);
        EXPECT_EQ((large.*styles[i]).font->pointSize, largeSizes[i]);
        EXPECT_EQ((normal.*styles[i]).paragraphStyle->alignment, TextAlignment::center);
    }
    EXPECT_EQ(normal.greekLabelStyle.font->name, "Helvetica-Oblique");
    EXPECT_EQ(normal.planetLabelStyle.foregroundColor, Color::fromHex("b1b278ff"));
    EXPECT_EQ(normal.compassSmallLabelStyle.foregroundColor, StyleColors::compassLabelColor());
    EXPECT_EQ(normal.constellationLabelStyle.kern, 4);
    EXPECT_EQ(normal.constellationLabelStyle.baselineOffset, 1.5);
    EXPECT_EQ(normal.constellationLabelStyle.paragraphStyle->lineSpacing, 10);
    EXPECT_FALSE(normal.starLabelStyle.kern);
    EXPECT_EQ(StyleColors::barTintFixed(), Color::fromRGBA(10 / 255.0, 10 / 255.0, 14 / 255.0));
    EXPECT_EQ(StyleColors::backgroundLabelColor().alpha, 119 / 255.0);
}

TEST(FontNames, HelveticaIsLiberationSans) {
    EXPECT_EQ(fontFaceForName("Helvetica"), (FontFace{"Liberation Sans", false, false}));
    EXPECT_EQ(fontFaceForName("Helvetica-Oblique"), (FontFace{"Liberation Sans", false, true}));
    EXPECT_EQ(fontFaceForName(""), FontFace{});
    EXPECT_EQ(fontFaceForName("DejaVu Sans").family, "DejaVu Sans");
}

TEST(ObjectPlotPoint, MaximaKeepTheEarlierTie) {
    EXPECT_EQ(objectPlotMaxAltitudeIn({}), ObjectPlotPoint{});
    EXPECT_EQ(objectPlotMaxAltitudeIn({}).magnitude, 20);
    std::vector<ObjectPlotPoint> pts{{1, 0, 0.5, 3}, {2, 0, 0.7, 21}, {3, 0, 0.7, 22}, {4, 0, -0.1, 25}};
    EXPECT_EQ(objectPlotMaxAltitudeIn(pts).time, 2);
    EXPECT_EQ(objectPlotMaxMagnitudeIn(pts).time, 4);
    EXPECT_EQ(objectPlotMaxMagnitudeIn({{1, 0, 0.5, 20}}).time, 0); // equal to the default: not taken
}
