#include "ui/kit/Label.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>

#include "ui/kit/Appearance.h"
#include "ui/kit/Layer.h"
#include "ui/kit/View.h"

namespace orvella::ui {

const char* const kEmojiFamily = "Noto Color Emoji";

namespace {

// Whether the text has characters of the emoji planes (flags, pictographs).
bool hasEmoji(const QString& text) {
    for (char32_t c : text.toUcs4())
        if (c >= 0x1F000) return true;
    return false;
}

QFont withEmoji(const QFont& font) {
    QStringList families = font.families();
    if (families.isEmpty()) families << font.family();
    if (families.contains(kEmojiFamily)) return font;
    families << kEmojiFamily;
    QFont out = font;
    out.setFamilies(families);
    return out;
}

} // namespace

Label::Label(QWidget* parent) : QLabel(parent) {
    followStyle();
    setTextFormat(Qt::PlainText);
    setTextColor(textColor_);
}

void Label::setText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    QLabel::setText(shown);
    if (hasEmoji(shown)) setFont(withEmoji(font()));
}

void Label::setTextColor(const QColor& color) {
    textColor_ = color;
    const QColor shown = shownColor(color);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, shown);
    p.setColor(QPalette::Text, shown);
    setPalette(p);
}

bool Label::event(QEvent* event) {
    // A font set after the text keeps the emoji fallback the text needs.
    if (event->type() == QEvent::FontChange && hasEmoji(QLabel::text())) {
        const QFont font = withEmoji(this->font());
        if (font != this->font()) setFont(font);
    }
    bool result = QLabel::event(event);
    if (isMoveToWindowEvent(event, notifiedOnce_)) didMoveToWindow();
    return result;
}

void Label::paintEvent(QPaintEvent* event) {
    const bool rich =
        textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(QLabel::text()));
    if (nightVision() && !paintingForNightVision_ && (rich || hasEmoji(QLabel::text()))) {
        // Colour glyphs and the colours of rich text keep their colours whatever the pen: draw the
        // label into a picture and show the picture in reds.
        const qreal ratio = devicePixelRatioF();
        QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        paintingForNightVision_ = true;
        render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        paintingForNightVision_ = false;
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), shownImage(image));
        return;
    }
    {
        QPainter painter(this);
        paintLayerBackground(this, painter);
        paintLayerBorder(this, painter);
    }
    QLabel::paintEvent(event);
}

} // namespace orvella::ui
