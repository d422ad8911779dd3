#include "ui/kit/Appearance.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include "platform/NotificationCenter.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Label.h"

namespace orvella::ui {

bool nightVision() {
    return Styles::useRedMode();
}

void NightVisionEffect::draw(QPainter* painter) {
    if (!nightVision()) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) return;
    QImage shown = shownImage(source.toImage());
    shown.setDevicePixelRatio(source.devicePixelRatio());
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, shown);
    painter->restore();
}

namespace {

// The red of the same brightness: the larger of the red component and the luminance.
inline int redOf(int r, int g, int b) {
    return std::max(r, (r * 299 + g * 587 + b * 114 + 500) / 1000);
}

} // namespace

QColor systemTint() {
    return QColor(0, 122, 255);
}

QColor shownColor(const QColor& color) {
    if (!nightVision() || !color.isValid()) return color;
    const QColor rgb = color.toRgb();
    if (rgb.rgb() == systemTint().rgb()) {
        // Blue's own brightness is low: as a red it would stand out from the dark reds behind at 1.5:1.
        QColor tint = toQColor(currentStyle().brightest);
        tint.setAlpha(rgb.alpha());
        return tint;
    }
    return QColor(redOf(rgb.red(), rgb.green(), rgb.blue()), 0, 0, rgb.alpha());
}

QImage shownImage(const QImage& image) {
    if (!nightVision() || image.isNull()) return image;
    // Premultiplied components keep their proportions, so the red of a premultiplied pixel is the
    // premultiplied red.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(redOf(qRed(p), qGreen(p), qBlue(p)), 0, 0, qAlpha(p));
        }
    }
    return out;
}

QPalette shownPalette(const QPalette& palette) {
    QPalette out = palette;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g)
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            out.setColor(group, role, shownColor(palette.color(group, role)));
        }
    return out;
}

QString shownStyleSheet(const QString& sheet) {
    if (!nightVision() || sheet.isEmpty()) return sheet;
    // #rgb, #rrggbb, rgb(...), rgba(...) and the names white, black, gray/grey.
    static const QRegularExpression colour(
        R"(#[0-9a-fA-F]{6}\b|#[0-9a-fA-F]{3}\b|rgba?\([^)]*\)|\b(?:white|black|gr[ae]y)\b)");
    QString out;
    qsizetype last = 0;
    for (auto it = colour.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        QString token = match.captured();
        QColor c;
        if (token.startsWith("rgb")) {
            const QStringList parts = token.mid(token.indexOf('(') + 1).chopped(1).split(',');
            if (parts.size() >= 3) {
                c = QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                           parts[2].trimmed().toInt());
                if (parts.size() == 4) {
                    const QString a = parts[3].trimmed();
                    c.setAlpha(a.contains('.') ? int(a.toDouble() * 255 + 0.5) : a.toInt());
                }
            }
        } else {
            c = QColor(token == "grey" ? QString("gray") : token);
        }
        out += sheet.mid(last, match.capturedStart() - last);
        if (c.isValid()) {
            const QColor shown = shownColor(c);
            token = QString("rgba(%1,%2,%3,%4)")
                        .arg(shown.red())
                        .arg(shown.green())
                        .arg(shown.blue())
                        .arg(shown.alpha());
        }
        out += token;
        last = match.capturedEnd();
    }
    out += sheet.mid(last);
    return out;
}

QPalette nightApplicationPalette(const QPalette& base) {
    // Qt's own widgets (fields, scroll bars, menus) in the night palette's colours: dark reds behind,
    // the brightest red for text.
    const AppStyle style = currentStyle();
    auto c = [](const Color& colour) { return toQColor(colour); };
    QPalette p = shownPalette(base);
    for (int g = 0; g < int(QPalette::NColorGroups); ++g) {
        const auto group = QPalette::ColorGroup(g);
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, c(style.primaryDarker));
        p.setColor(group, QPalette::Base, c(style.primaryDarker));
        p.setColor(group, QPalette::AlternateBase, c(style.primaryDark));
        p.setColor(group, QPalette::Button, c(style.primaryDark));
        p.setColor(group, QPalette::Light, c(style.primaryMedium));
        p.setColor(group, QPalette::Midlight, c(style.primaryMedium));
        p.setColor(group, QPalette::Mid, c(style.primaryDark));
        p.setColor(group, QPalette::Dark, c(style.primaryDarker));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(group, QPalette::Highlight, c(style.primaryMedium));
        p.setColor(group, QPalette::HighlightedText, c(style.brightest));
        p.setColor(group, QPalette::ToolTipBase, c(style.primaryDarker));
        // Text in the brightest red: the primary bright red stands out from the darker red behind at
        // only 2.4:1.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
                          QPalette::BrightText})
            p.setColor(group, role, c(off ? style.primaryMedium : style.brightest));
        p.setColor(group, QPalette::PlaceholderText, c(style.primaryMedium));
    }
    return p;
}

namespace {

constexpr const char* kPlainPalette = "orvellaPlainPalette";
constexpr const char* kShownPalette = "orvellaShownPalette";
constexpr const char* kPlainSheet = "orvellaPlainStyleSheet";
constexpr const char* kShownSheet = "orvellaShownStyleSheet";

// A style sheet a widget set for itself, in the look of the moment (kept as its code set it).
void showOwnStyleSheet(QWidget* widget) {
    const QString current = widget->styleSheet();
    const QVariant shown = widget->property(kShownSheet);
    if (current.isEmpty() && !shown.isValid()) return;
    const QString plain =
        shown.isValid() && shown.toString() == current ? widget->property(kPlainSheet).toString() : current;
    const QString now = shownStyleSheet(plain);
    widget->setProperty(kPlainSheet, plain);
    widget->setProperty(kShownSheet, now);
    if (now != current) widget->setStyleSheet(now);
}

// Whether two palettes set the same colours themselves (what they inherit does not count).
bool sameOwnColours(const QPalette& a, const QPalette& b) {
    if (a.resolveMask() != b.resolveMask()) return false;
    for (int g = 0; g < int(QPalette::NColorGroups); ++g)
        for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
            const auto group = QPalette::ColorGroup(g);
            const auto role = QPalette::ColorRole(r);
            if (a.isBrushSet(group, role) && a.brush(group, role) != b.brush(group, role)) return false;
        }
    return true;
}

// A palette a widget set for itself (a background, a text colour) in the look of the moment. The
// palette as the widget's code set it is kept, so the normal look comes back exactly.
void showOwnPalette(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_SetPalette)) return;
    if (auto* label = dynamic_cast<Label*>(widget)) {
        label->setTextColor(label->textColor());
        return;
    }
    const QVariant shown = widget->property(kShownPalette);
    // Unless the widget's code set a palette of its own since, the plain one is the one kept.
    QPalette plain = shown.isValid() && sameOwnColours(shown.value<QPalette>(), widget->palette())
                         ? widget->property(kPlainPalette).value<QPalette>()
                         : widget->palette();
    // Only the colours the widget set itself; the rest comes from the (night) application palette.
    QPalette now = plain;
    if (nightVision())
        for (int g = 0; g < int(QPalette::NColorGroups); ++g)
            for (int r = 0; r < int(QPalette::NColorRoles); ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                if (plain.isBrushSet(group, role))
                    now.setColor(group, role, shownColor(plain.color(group, role)));
            }
    widget->setProperty(kPlainPalette, QVariant::fromValue(plain));
    widget->setProperty(kShownPalette, QVariant::fromValue(now));
    if (!sameOwnColours(now, widget->palette())) widget->setPalette(now);
}

constexpr const char* kFieldEffect = "orvellaFieldEffect";

// Two things a field draws come through neither the palette nor the style: its text caret, drawn by
// inverting what lies under it (the night palette's dark red turns pale cyan), and the icon of its clear
// button, a picture in the style's own greys. In night vision a field is drawn through a picture shown in
// reds; in the normal look it draws itself.
void showFieldPicture(QWidget* widget) {
    auto* field = qobject_cast<QLineEdit*>(widget);
    if (!field) return;
    QGraphicsEffect* current = field->graphicsEffect();
    if (nightVision() && !current) {
        auto* effect = new NightVisionEffect(field);
        effect->setProperty(kFieldEffect, true);
        field->setGraphicsEffect(effect);
    } else if (!nightVision() && current && current->property(kFieldEffect).toBool()) {
        field->setGraphicsEffect(nullptr);
    }
}

void applyStyle() {
    static const QPalette base = QApplication::palette();
    QApplication::setPalette(nightVision() ? nightApplicationPalette(base) : base);
    for (QWidget* widget : QApplication::allWidgets()) {
        showOwnPalette(widget);
        showOwnStyleSheet(widget);
        showFieldPicture(widget);
        widget->update();
    }
}

// Widgets made while night vision is on take it when they are first shown, and a palette or style
// sheet their code sets later is shown at once.
class PolishFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::Polish || type == QEvent::PaletteChange || type == QEvent::StyleChange) &&
            nightVision() && object->isWidgetType() && !busy_) {
            busy_ = true;
            showOwnPalette(static_cast<QWidget*>(object));
            showOwnStyleSheet(static_cast<QWidget*>(object));
            if (type == QEvent::Polish) showFieldPicture(static_cast<QWidget*>(object));
            busy_ = false;
        }
        return false;
    }

private:
    bool busy_ = false;
};

// Scales a premultiplied picture so that its most opaque pixel becomes opaque: colour and alpha alike, so
// each pixel keeps its colour and its share of the strongest pixel's opacity.
void strengthen(QImage& picture) {
    int strongest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]));
    }
    if (strongest == 0 || strongest == 255) return;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            auto up = [&](int c) { return std::min(255, (c * 255 + strongest / 2) / strongest); };
            line[x] = qRgba(up(qRed(p)), up(qGreen(p)), up(qBlue(p)), up(qAlpha(p)));
        }
    }
}

// What Qt's style draws itself (scroll bars, field frames, spin buttons) mixes its own greys into the
// palette's colours: in night vision each such piece is drawn into a picture first and shown in reds.
class NightStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // An arrow is drawn in the text's colour at part strength, as a dim red that hardly stands out from
        // the dark reds behind: in night vision at the full strength of its colour.
        const bool arrow = element == PE_IndicatorArrowUp || element == PE_IndicatorArrowDown ||
                           element == PE_IndicatorArrowLeft || element == PE_IndicatorArrowRight;
        drawShown(
            painter, option->rect,
            [&](QPainter* p) { QProxyStyle::drawPrimitive(element, option, p, widget); }, arrow);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        drawShown(painter, option->rect,
                  [&](QPainter* p) { QProxyStyle::drawControl(element, option, p, widget); });
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        drawShown(painter, option->rect,
                  [&](QPainter* p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
    }

private:
    // Draws through a picture shown in reds; `fullStrength` makes the picture's most opaque pixel opaque,
    // the others in proportion (their edges stay smooth).
    template <class Draw>
    static void drawShown(QPainter* painter, const QRect& rect, Draw draw, bool fullStrength = false) {
        if (!nightVision() || rect.isEmpty() || !painter->device()) {
            draw(painter);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        QImage picture((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            p.setRenderHints(painter->renderHints());
            p.setFont(painter->font());
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.translate(-rect.topLeft());
            draw(&p);
        }
        if (fullStrength) strengthen(picture);
        painter->drawImage(rect.topLeft(), shownImage(picture));
    }
};

} // namespace

void followStyle() {
    static bool following = false;
    if (following || !qApp) return;
    following = true;
    // For the life of the process: the palette follows the style as long as there is an interface.
    NotificationCenter::shared().addObserver(Styles::styleChanged(),
                                             [](const std::string&, const Value&) { applyStyle(); });
    qApp->installEventFilter(new PolishFilter(qApp));
    QApplication::setStyle(new NightStyle());
    applyStyle();
}

} // namespace orvella::ui
