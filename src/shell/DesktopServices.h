#pragma once
// The desktop services behind the window: notifications on the desktop, the start-up usage message, the
// interface orientation, the watch link, the debug switch, the location check, sounds, the object
// screens and the location, catalogue and bookmark screens, handed to the set-up worker and the main
// screen through their service hooks.

namespace orvella {

// Once, after the main queue runs on the event loop and before start-up begins (window runs only).
void installDesktopServices();

} // namespace orvella
