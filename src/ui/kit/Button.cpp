/*
 * Sizes and paints the kit's push button: an optional tinted image and a title, centred side by
 * side, between its layer's background and border. Title colours are kept per control state; in
 * night vision they pass through shownColor unless a style colour has been named for that look. A
 * click is forwarded as the touchUpInside control event.
 */
#include "ui/kit/Button.h"

#include <QPainter>

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Image.h"
#include "ui/kit/View.h"

namespace orvella::ui {

Button::Button(QWidget* parent) : QAbstractButton(parent) {
    followStyle();
    setCursor(Qt::PointingHandCursor);
    // Tab focus only, so clicking the button leaves keyboard focus where it was; WA_Hover repaints
    // on enter and leave, which the hover veil in paintEvent needs.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { sendActions(ControlEvent::touchUpInside); });
}

void Button::setTitle(const std::string& title) {
    setText(QString::fromStdString(title));
    updateGeometry();
}

void Button::setAccessibilityLabel(const std::string& label) {
    setAccessibleName(QString::fromStdString(label));
    // The tooltip is set only while it is empty or already reads the label, so a tooltip set
    // separately stays.
    if (toolTip().isEmpty() || toolTip() == accessibleName()) setToolTip(QString::fromStdString(label));
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    titleColors_[state] = color;
    update();
}

// Falls back from the asked state to normal, then to nothing: with only normal set to red, the
// disabled title is red too.
std::optional<QColor> Button::titleColor(ControlState state) const {
    auto it = titleColors_.find(state);
    if (it != titleColors_.end()) return it->second;
    it = titleColors_.find(ControlState::normal);
    if (it != titleColors_.end()) return it->second;
    return std::nullopt;
}

// In night vision the title takes this style colour instead of shownColor of the plain one,
// keeping the plain colour's alpha.
void Button::setNightVisionTitleColor(Color AppStyle::*colour) {
    nightVisionTitleColor_ = colour;
    update();
}

void Button::setTintColor(const QColor& color) {
    tintColor_ = color;
    update();
}

void Button::setImage(const QImage& image) {
    image_ = image;
    updateGeometry();
    update();
}

void Button::setBackgroundColor(const std::optional<QColor>& color) {
    Layer layer = layerOf(this);
    layer.backgroundColor = color;
    setLayer(this, layer);
}

// Example: font height 16 gives h = max(28, 30) = 30; a 64x32 image fits 22x22 as 22x11, so w = 16
// + 22 = 38; a 40 px title adds 40 + 6, giving 84x30. The width never drops below the height, so
// an icon alone stays square.
QSize Button::sizeHint() const {
    QFontMetrics fm(font());
    int w = 16, h = std::max(fm.height() + 12, 30);
    if (!image_.isNull()) {
        QSize s = image_.size().scaled(QSize(h - 8, h - 8), Qt::KeepAspectRatio);
        w += s.width();
    }
    if (!text().isEmpty()) w += fm.horizontalAdvance(text()) + (image_.isNull() ? 0 : 6);
    return {std::max(w, h), h};
}

bool Button::event(QEvent* event) {
    bool result = QAbstractButton::event(event);
    if (isMoveToWindowEvent(event, notifiedOnce_)) didMoveToWindow();
    return result;
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLayerBackground(this, painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const Layer layer = layerOf(this);
    // Six is the fallback radius for the hover veil when the layer sets no corner radius.
    const double radius = layer.cornerRadius > 0 ? layer.cornerRadius : 6;
    // Hover: a light veil of the tint over the button.
    if (isEnabled() && underMouse() && !isDown()) {
        QColor veil = shownColor(tintColor_);
        veil.setAlphaF(0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(veil);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
        painter.setBrush(Qt::NoBrush);
    }
    // Disabled outranks pressed, which outranks checked.
    ControlState state = !isEnabled()  ? ControlState::disabled
                         : isDown()    ? ControlState::highlighted
                         : isChecked() ? ControlState::selected
                                       : ControlState::normal;
    const QColor plainTitle = titleColor(state).value_or(tintColor_);
    QColor title = shownColor(plainTitle);
    if (nightVisionTitleColor_ && nightVision()) {
        title = toQColor(currentStyle().*nightVisionTitleColor_);
        title.setAlpha(plainTitle.alpha());
    }
    // Pressing halves the alpha of both the title and the image tint.
    if (isDown()) title.setAlphaF(title.alphaF() * 0.5);

    QRect r = rect().adjusted(4, 4, -4, -4);
    QFontMetrics fm(font());
    int textW = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
    QSize imageSize;
    if (!image_.isNull())
        imageSize = image_.size().scaled(r.size(), Qt::KeepAspectRatio).boundedTo(image_.size());
    int gap = (textW > 0 && !image_.isNull()) ? 6 : 0;
    int total = imageSize.width() + gap + textW;
    // The image, the gap and the title are centred as one group.
    int x = r.left() + (r.width() - total) / 2;
    if (!image_.isNull()) {
        QColor tint = shownColor(tintColor_);
        if (isDown()) tint.setAlphaF(tint.alphaF() * 0.5);
        QRect ir(QPoint(x, r.top() + (r.height() - imageSize.height()) / 2), imageSize);
        painter.drawImage(
            ir, tinted(image_.scaled(imageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation), tint));
        x += imageSize.width() + gap;
    }
    if (textW > 0) {
        painter.setPen(title);
        painter.drawText(QRect(x, r.top(), textW + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    paintLayerBorder(this, painter);
    // The focus ring is the kit's, over every control alike (FocusRing).
}

} // namespace orvella::ui
