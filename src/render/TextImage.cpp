#include "render/TextImage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>

#include "foundation/Fatal.h"

namespace orvella {

std::string AttributedText::cacheKey() const {
    std::ostringstream s;
    s.precision(9);
    s << "text:" << fontFamily << '|' << pointSize << '|' << (bold ? 'b' : 'r') << '|' << color[0] << ','
      << color[1] << ',' << color[2] << ',' << color[3] << '|' << text;
    return s.str();
}

namespace {

QFont fontFor(const AttributedText& t) {
    if (!QGuiApplication::instance()) fatal("Text textures need a QGuiApplication");
    static std::once_flag substitutes;
    std::call_once(substitutes, [] {
        QFont::insertSubstitution("Helvetica", "Liberation Sans");
        QFont::insertSubstitution("Helvetica Neue", "Liberation Sans");
    });
    QFont font(QString::fromStdString(t.fontFamily));
    // Sizes are in points of the screen: pixels at scale 1 on the 72-dpi pictures below.
    font.setPointSizeF(t.pointSize);
    font.setBold(t.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Pictures at 72 dots per inch, so that one point of text is one pixel before scaling.
void setPointResolution(QImage& image) {
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
}

QRectF layoutRect(const QFont& font, const QString& text, double maxWidth, double maxHeight) {
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGBA8888);
        setPointResolution(i);
        return i;
    }();
    QFontMetricsF metrics(font, &device);
    return metrics.boundingRect(QRectF(0, 0, maxWidth, maxHeight),
                                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

QColor qcolor(const Vec4f& c) {
    return QColor::fromRgbF(c[0], c[1], c[2], c[3]);
}

} // namespace

Vec2d measureText(const AttributedText& text, double maxWidth, double maxHeight) {
    QRectF r = layoutRect(fontFor(text), QString::fromStdString(text.text), maxWidth, maxHeight);
    return Vec2d(r.width(), r.height());
}

gpu::Image renderTextImage(const AttributedText& text, bool outline, double maxWidth, double maxHeight,
                           double scale) {
    QFont font = fontFor(text);
    QString string = QString::fromStdString(text.text);
    QRectF bounds = layoutRect(font, string, maxWidth, maxHeight);
    double w = bounds.width(), h = bounds.height();
    int pw = int(std::ceil((w + 4) * scale)), ph = int(std::ceil((h + 4) * scale));
    QImage image(pw, ph, QImage::Format_RGBA8888);
    setPointResolution(image);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        painter.setFont(font);
        QRectF box(2, 2, w, h);
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        if (outline) {
            // The glyph outlines, laid out as the text is, filled in the text colour and stroked in black.
            QTextLayout layout(string, font, &image);
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            double y = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(w);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            QPainterPath path;
            for (int i = 0; i < layout.lineCount(); ++i) {
                QTextLine line = layout.lineAt(i);
                for (const QGlyphRun& run : line.glyphRuns()) {
                    QRawFont raw = run.rawFont();
                    auto glyphs = run.glyphIndexes();
                    auto positions = run.positions();
                    for (qsizetype g = 0; g < glyphs.size(); ++g)
                        path.addPath(raw.pathForGlyph(glyphs[g]).translated(box.topLeft() + positions[g]));
                }
            }
            QPen pen(QColor(0, 0, 0, 224));
            pen.setWidthF(text.pointSize * 0.1);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(qcolor(text.color));
            painter.drawPath(path);
        }
        painter.setPen(qcolor(text.color));
        painter.drawText(box, flags, string);
    }
    // Unpremultiplied RGBA, top row first.
    gpu::Image out(pw, ph);
    for (int y = 0; y < ph; ++y)
        std::memcpy(out.rgba.data() + std::size_t(y) * std::size_t(pw) * 4, image.constScanLine(y),
                    std::size_t(pw) * 4);
    return out;
}

} // namespace orvella
