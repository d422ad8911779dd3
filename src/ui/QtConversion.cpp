#include "ui/QtConversion.h"

#include <QApplication>

#include "foundation/FontNames.h"

namespace orvella {

QColor toQColor(const Color& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

Color fromQColor(const QColor& c) {
    return Color::fromRGBA(c.redF(), c.greenF(), c.blueF(), c.alphaF());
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
