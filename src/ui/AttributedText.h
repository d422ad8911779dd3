#pragma once
// Measuring and drawing one line of attributed text with QPainter. Runs without a font use Helvetica at
// 12 points, runs without a colour are black, as plain attributed text is.

#include <QPointF>
#include <QSizeF>

#include "foundation/TextAttributes.h"

class QPainter;

namespace orvella {

// The bounding size of the text laid out on one line without limits.
QSizeF attributedTextSize(const AttributedString& text);

// Draws the text with the top-left corner of its bounding box at the point.
void drawAttributedText(QPainter& painter, const AttributedString& text, QPointF topLeft);

} // namespace orvella
