#pragma once
// Night vision for every widget of the kit, in one place: while the style's red mode is on, every colour
// and picture the kit paints is shown in reds of its own brightness (green and blue dropped), and the
// application palette that Qt's own widgets (text fields, scroll bars, sliders) paint with is red too.

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>
#include <QPalette>

namespace orvella::ui {

// Whether the red night-vision look is on (the style's red mode).
bool nightVision();

// The kit's default tint, the system's blue: the colour of what can be tapped (button titles and icons,
// a slider's filled track) unless a screen gives its own.
QColor systemTint();

// The colour as the interface shows it: itself, or in night vision a red as bright as the colour (its
// red component or its luminance, whichever is larger), with the same alpha and no green or blue. The
// system tint is the exception: in night vision it is the palette's brightest red, since a red as bright
// as the blue would be too dark to read on the night palette's backgrounds.
QColor shownColor(const QColor& color);
// The picture as the interface shows it: itself, or in night vision each pixel as shownColor.
QImage shownImage(const QImage& image);
// Every colour of the palette as shownColor.
QPalette shownPalette(const QPalette& palette);
// A style sheet with its colours (#hex, rgb(), rgba(), white, black, gray) as shownColor.
QString shownStyleSheet(const QString& sheet);
// The application palette of night vision for Qt's own widgets: the night palette's dark reds behind,
// its brighter reds for text (the rest of `base` as shownColor).
QPalette nightApplicationPalette(const QPalette& base);

// Draws its widget through a picture shown in reds (for what a widget paints in colours that no palette
// gives, such as colour emoji); it draws the widget unchanged while night vision is off.
class NightVisionEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter* painter) override;
};

// Starts following the style (once per process; later calls do nothing): on every "styleChanged" the
// application palette becomes shownPalette of Qt's own, every label of the kit re-applies its text
// colour, widgets with a palette of their own get it shown, and every widget repaints. The window and
// the kit's views, labels and buttons call it when they are made.
void followStyle();

} // namespace orvella::ui
