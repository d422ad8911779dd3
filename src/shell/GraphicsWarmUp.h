#pragma once
// Loading the system's OpenGL driver takes a good part of a second on a software rasteriser (it brings
// a compiler with it), and it would otherwise happen only when the sky view first shows, after the
// loading screen. Start-up asks for it early on a thread of its own, while the catalogues load, so the
// sky view's context later finds the driver in place.

namespace orvella {

// Once per process: on X11, opens a second connection to the display on a background thread and
// initialises GLX on it, which loads the vendor library and the driver of the screen; the connection
// stays open so the driver stays loaded. Elsewhere (no X11, no display) it does nothing.
void startGraphicsDriverWarmUp();

} // namespace orvella
