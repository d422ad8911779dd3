#include "ui/AttributedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include "ui/QtConversion.h"
#include "ui/kit/Appearance.h"

namespace orvella {

namespace {
QFont runFont(const TextAttributes& a) {
    return toQFont(a.font.value_or(Font::named("Helvetica", 12)));
}
} // namespace

QSizeF attributedTextSize(const AttributedString& text) {
    double width = 0, ascent = 0, descent = 0;
    for (const auto& run : text.runs) {
        QFontMetricsF fm(runFont(run.attributes));
        QString s = QString::fromStdString(run.text);
        width += fm.horizontalAdvance(s) + run.attributes.kern.value_or(0) * s.size();
        ascent = std::max(ascent, fm.ascent());
        descent = std::max(descent, fm.descent());
    }
    if (text.runs.empty()) return {0, 0};
    return {width, ascent + descent};
}

void drawAttributedText(QPainter& painter, const AttributedString& text, QPointF topLeft) {
    double ascent = 0;
    for (const auto& run : text.runs)
        ascent = std::max(ascent, QFontMetricsF(runFont(run.attributes)).ascent());
    double x = topLeft.x();
    painter.save();
    for (const auto& run : text.runs) {
        QFont f = runFont(run.attributes);
        if (run.attributes.kern) f.setLetterSpacing(QFont::AbsoluteSpacing, *run.attributes.kern);
        painter.setFont(f);
        painter.setPen(ui::shownColor(toQColor(run.attributes.foregroundColor.value_or(Color::black()))));
        QString s = QString::fromStdString(run.text);
        double baseline = topLeft.y() + ascent - run.attributes.baselineOffset.value_or(0);
        painter.drawText(QPointF(x, baseline), s);
        x += QFontMetricsF(f).horizontalAdvance(s);
    }
    painter.restore();
}

} // namespace orvella
