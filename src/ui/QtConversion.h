#pragma once
// The style module's plain colours and fonts as Qt colours and fonts.

#include <QColor>
#include <QFont>

#include "foundation/Color.h"
#include "foundation/TextAttributes.h"

namespace orvella {

QColor toQColor(const Color& color);
Color fromQColor(const QColor& color);

// A font by name ("Helvetica-Bold" and friends through fontFaceForName) or the system font, in points.
QFont toQFont(const Font& font);

} // namespace orvella
