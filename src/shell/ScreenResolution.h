#pragma once
// The interface's scale on a dense X11 screen. Qt takes the logical DPI of an X display from the
// "Xft.dpi" resource only and otherwise assumes 96, so on a server that states its resolution only
// through the size of its screen (a dense monitor's DisplaySize, `Xvfb -dpi 192`) every text and control
// would keep its 96-dpi size in pixels. Before the application object is made, Orvella hands such a
// server's resolution to Qt as the logical DPI (QT_FONT_DPI); Qt's scaling (the device pixel ratio) then
// doubles every size at 192 dpi. The sky's own scale keeps its rule (the screen's physical density).

#include <optional>

namespace orvella {

// The logical DPI to give Qt for a display of `serverDpi` dots per inch: 96 times the server's scale
// (serverDpi / 96) rounded to a quarter, when that scale is from 1.25 to 8; nothing otherwise (Qt's 96
// is right).
std::optional<int> logicalDpiForServerResolution(double serverDpi);

// On X11 only, and only when nothing chose the scale already (the "Xft.dpi" resource, QT_FONT_DPI,
// QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, QT_ENABLE_HIGHDPI_SCALING, QT_USE_PHYSICAL_DPI): reads the
// display's resolution and sets QT_FONT_DPI as above. Call before the QApplication is made.
void followDisplayResolution();

} // namespace orvella
