#pragma once
// Loading the system's OpenGL driver takes a good part of a second on a software rasteriser (it brings
// a compiler with it), and it would otherwise happen only when the sky view first shows, after the
// loading screen. Start-up asks for it early on a thread of its own, while the catalogues load, so the
// sky view's context later finds the driver in place.

#include <functional>

namespace orvella {

// Once per run, on a background thread: on X11, opens a second connection to the display and
// initialises GLX on it, which loads the vendor library and the driver of the screen (the connection
// stays open so the driver stays loaded); then decodes the sky's background pictures for their first
// load. Without X11 only the pictures. Another call does nothing until the warm-up has been finished.
void startGraphicsDriverWarmUp();

// Waits for the warm-up to end, if it was started. A run that ends during start-up calls it before the
// application goes: the warm-up's thread uses the driver, the picture decoders and the prepared pictures,
// which the end of the run takes down.
void finishGraphicsDriverWarmUp();

// For tests: runs on the warm-up's thread before it starts (a test holds a warm-up there); nothing by
// default.
void setBeforeGraphicsWarmUp(std::function<void()> hook);

} // namespace orvella
