#pragma once
// What the first view of the sky needs, read during start-up on a thread of its own instead of by the
// first frames under their loading budget: the star and deep-sky catalogue nodes the camera sees down to
// its limiting magnitudes, and the constellation picture it looks at, decoded. The first frame waits for
// it (Renderer::draw), then finds every node in the catalogues' caches and draws the sky whole.

#include <functional>

#include "render/Camera.h"

namespace orvella::SkyReadAhead {

// Starts reading for the camera (the sky view's drawing camera) on another thread; a read-ahead already
// running is waited for first.
void start(const Camera& camera, double starLimitingMagnitude, double deepSkyLimitingMagnitude);
// Waits for a read-ahead started and not yet waited for; returns at once otherwise.
void wait();
// For tests: runs on the read-ahead's thread before it reads (a test holds a read-ahead there); nothing
// by default.
void setBeforeReading(std::function<void()> hook);

// The walks of a read-ahead, on the calling thread, without a time budget.
void readStars(const Camera& camera, double starLimitingMagnitude);
void readConstellationArt(const Camera& camera);

} // namespace orvella::SkyReadAhead
