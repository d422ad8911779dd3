#pragma once
// Binds the one sky view to start-up and the main screen: the sky is made in the set-up worker's first
// call, the main screen reaches it through MainScreenViewController::Sky, and the off-screen path draws
// its frame into a picture.

#include <optional>

#include "gpu/Image.h"

namespace orvella {

class AppDelegate;
struct LaunchOptions;

// Fills the set-up worker's and the main screen's hooks. Off-screen, the sky draws through the headless
// context registered before.
void installSkyComposition(bool offscreen);

// Lets the widgets go while the application still exists (before it quits for good), and takes back the
// hooks installSkyComposition and installRunChecks filled.
void tearDownSkyComposition();

// One frame of the sky view's camera for the sky view's time (now, or the stored date when the clock is
// not locked to now) and the observer's place, width x height pixels, drawn off screen; nothing when no
// frame could be drawn. `drawnJulianDate` receives the moment drawn.
std::optional<gpu::Image> renderSkySnapshot(int width, int height, double* drawnJulianDate = nullptr);

// The checks and measurements of the command line (first frame, the walk through the menus, the frame
// timing, a timed end).
void installRunChecks(const LaunchOptions& options, AppDelegate& delegate);

} // namespace orvella
