#include "ui/QtConversion.h"

#include <algorithm>
#include <cmath>

#include <QApplication>

#include "foundation/FontNames.h"

namespace orvella {

namespace {
// 16 bits per component: an 8-bit palette value v / 255 is exactly (257 v) / 65535, so colours made
// from hexadecimal text come back unchanged.
quint16 to16(double v) {
    return quint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}
} // namespace

QColor toQColor(const Color& c) {
    return QColor::fromRgba64(to16(c.red), to16(c.green), to16(c.blue), to16(c.alpha));
}

Color fromQColor(const QColor& c) {
    QRgba64 v = c.rgba64();
    return Color::fromRGBA(v.red() / 65535.0, v.green() / 65535.0, v.blue() / 65535.0, v.alpha() / 65535.0);
}

QFont toQFont(const Font& font) {
    FontFace face = fontFaceForName(font.name);
    QFont f = face.family.empty() ? QApplication::font() : QFont(QString::fromStdString(face.family));
    f.setPointSizeF(font.pointSize > 0 ? font.pointSize : 12);
    QFont::Weight weight = QFont::Normal;
    if (face.bold || font.weight == FontWeight::bold) weight = QFont::Bold;
    if (font.weight == FontWeight::heavy) weight = QFont::Black;
    f.setWeight(weight);
    f.setItalic(face.italic);
    return f;
}

} // namespace orvella
