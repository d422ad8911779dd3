#include "ui/kit/Label.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QTextDocument>

#include "platform/Styles.h"
#include "ui/QtConversion.h"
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

constexpr const char* kNightVisionEffect = "orvellaNightVisionEffect";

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
    updateNightVisionEffect();
}

void Label::setTextColor(const QColor& color) {
    textColor_ = color;
    QColor shown = shownColor(color);
    if (nightVisionTextColor_ && nightVision()) {
        shown = toQColor(currentStyle().*nightVisionTextColor_);
        shown.setAlpha(color.alpha());
    }
    QPalette p = palette();
    p.setColor(QPalette::WindowText, shown);
    p.setColor(QPalette::Text, shown);
    // On a button a label takes the button's roles: its text is drawn in ButtonText.
    p.setColor(QPalette::ButtonText, shown);
    setPalette(p);
    updateNightVisionEffect();
}

void Label::setNightVisionTextColor(Color AppStyle::*colour) {
    nightVisionTextColor_ = colour;
    setTextColor(textColor_);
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

bool Label::needsNightVisionEffect() const {
    // Colour glyphs and the colours of rich text keep their colours whatever the pen.
    const bool rich =
        textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(QLabel::text()));
    return nightVision() && (rich || hasEmoji(QLabel::text()));
}

void Label::updateNightVisionEffect() {
    QGraphicsEffect* current = graphicsEffect();
    const bool ours = current && current->property(kNightVisionEffect).toBool();
    if (needsNightVisionEffect()) {
        // A label with an effect of its own (a shadow) keeps it.
        if (!current) {
            auto* effect = new NightVisionEffect(this);
            effect->setProperty(kNightVisionEffect, true);
            setGraphicsEffect(effect);
        }
    } else if (ours) {
        setGraphicsEffect(nullptr);
    }
}

void Label::paintEvent(QPaintEvent* event) {
    // Text set through QLabel directly, or a style changed since: the effect follows after this paint.
    const bool ours = graphicsEffect() && graphicsEffect()->property(kNightVisionEffect).toBool();
    if (needsNightVisionEffect() != ours)
        QMetaObject::invokeMethod(
            this, [this] { updateNightVisionEffect(); }, Qt::QueuedConnection);
    {
        QPainter painter(this);
        paintLayerBackground(this, painter);
        paintLayerBorder(this, painter);
    }
    QLabel::paintEvent(event);
}

} // namespace orvella::ui
