#pragma once
// Binds the one sky view to start-up and the main screen: the sky is made in the set-up worker's first
// call, the main screen reaches it through MainScreenViewController::Sky, and the off-screen path draws
// its frame into a picture.

#include <functional>
#include <memory>
#include <optional>

#include "gpu/Image.h"
#include "shell/RunChecks.h"

namespace orvella {

class MainScreenViewController;
class SkyView;
class SkyViewController;
namespace ui {
class ViewController;
}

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

// The composed parts, for the run checks: the shared main screen, made and remembered for the
// application delegate (composedMainScreen gives it while it lives); the sky view once made (null before
// and after); the sky view's controller once the set-up worker made it.
std::shared_ptr<ui::ViewController> makeComposedMainScreen();
std::shared_ptr<MainScreenViewController> composedMainScreen();
SkyView* composedSkyView();
std::shared_ptr<SkyViewController> composedSkyController();

// Told of the sky view as soon as it is made, before its first frame; tearDownSkyComposition clears it.
void setSkyViewMadeObserver(std::function<void(SkyView&)> observer);

} // namespace orvella
