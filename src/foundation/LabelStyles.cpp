#include "foundation/LabelStyles.h"

namespace orvella {

LabelStyles LabelStyles::build(double m) {
    ParagraphStyle centred{TextAlignment::center, 0};
    ParagraphStyle constellationParagraph{TextAlignment::center, 10};
    auto style = [&](const char* font, double size, Color color) {
        TextAttributes a;
        a.font = Font::named(font, size * m);
        a.foregroundColor = color;
        a.paragraphStyle = centred;
        return a;
    };
    LabelStyles s;
    s.starLabelStyle = style("Helvetica", 16, StyleColors::starLabelColor());
    s.compassLabelStyle = style("Helvetica", 16, StyleColors::compassLabelColor());
    s.compassSmallLabelStyle = style("Helvetica", 10, StyleColors::compassLabelColor());
    s.greekLabelStyle = style("Helvetica-Oblique", 16, StyleColors::starLabelColor());
    s.planetLabelStyle = style("Helvetica-Oblique", 16, StyleColors::planetLabelColor());
    s.constellationLabelStyle = style("Helvetica", 16, StyleColors::constellationLabelColor());
    s.constellationLabelStyle.paragraphStyle = constellationParagraph;
    s.constellationLabelStyle.kern = 4;
    s.constellationLabelStyle.baselineOffset = 1.5;
    s.deepSkyLabelStyle = style("Helvetica", 14, StyleColors::deepSkyLabelColor());
    return s;
}

Color StyleColors::compassLabelColor() {
    static const Color c = Color::fromHex("4b8e95ff");
    return c;
}
Color StyleColors::starLabelColor() {
    static const Color c = Color::fromHex("9278b2ff");
    return c;
}
Color StyleColors::planetLabelColor() {
    static const Color c = Color::fromHex("b1b278ff");
    return c;
}
Color StyleColors::constellationLabelColor() {
    static const Color c = Color::fromHex("547db8ff");
    return c;
}
Color StyleColors::deepSkyLabelColor() {
    static const Color c = Color::fromHex("ffff52ff");
    return c;
}
Color StyleColors::backgroundLabelColor() {
    static const Color c = Color::fromHex("00000077");
    return c;
}
Color StyleColors::primaryBrightFixed() {
    static const Color c = Color::fromHex("a0a0d7ff");
    return c;
}
Color StyleColors::primaryMediumFixed() {
    static const Color c = Color::fromHex("46465fff");
    return c;
}
Color StyleColors::primaryDarkFixed() {
    static const Color c = Color::fromHex("282836ff");
    return c;
}
Color StyleColors::barTintFixed() {
    return Color::fromRGBA(10 / 255.0, 10 / 255.0, 14 / 255.0, 1.0);
}

// Dim blue lines that stay behind the stars, and a muted yellow for deep-sky symbols that matches the
// deep-sky labels without outshining them.
Vec4f StyleColors::constellationLineColor() {
    static const Vec4f c = Color::fromHex("33507fff").vec4f();
    return c;
}
Vec4f StyleColors::deepSkySymbolColor() {
    static const Vec4f c = Color::fromHex("a6a63cff").vec4f();
    return c;
}

} // namespace orvella
