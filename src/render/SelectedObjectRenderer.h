#pragma once
// The mark of the selected object, drawn last in the frame in screen points: a pulsing target square
// around the object when it is in view, otherwise a pulsing arrow a third of the shorter screen side
// from the centre, pointing the way to it. Uses the Textured pipeline (red mode off, made once) and the
// named textures "target" and "arrow".

#include <array>
#include <memory>

#include "foundation/Vec.h"
#include "gpu/RenderCommandEncoder.h"
#include "render/Camera.h"
#include "render/ShaderTypes.h"

namespace orvella {

class CelestialObject;

namespace SelectedObjectRenderer {

// The quad of one mark: four corners in strip order (screen points) and whether it is the arrow.
struct Marker {
    std::array<Vec2f, 4> corners;
    bool arrow = false;
};

// The pulse at media time t seconds: sin(2 pi (t mod 2)), once a second from -1 to 1.
double pulse(double mediaTime);
// The mark for an object at scene position p with the camera of the frame at the pulse g.
Marker marker(const Camera& camera, const Vec3d& p, double g);

// Nothing without an object, or when the picture is missing from the bundle; else one quad at the
// current media time.
void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, CelestialObject* object);
// As above at the given media time in seconds; `redMode` draws it in the red night-vision look.
void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, CelestialObject* object, double mediaTime,
          bool redMode = false);
// As above with the mark at scene position `at`: where the frame draws the object.
void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera, CelestialObject* object, const Vec3d& at,
          double mediaTime, bool redMode = false);

} // namespace SelectedObjectRenderer

} // namespace orvella
