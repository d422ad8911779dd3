#pragma once
// One frame of the sky, encoded into one render pass in a fixed order: the Milky Way, the coordinate
// grids and the ecliptic, the stars from the catalogue's octree (under a loading budget), constellation
// figures, boundaries and names, meteor-shower radiants, the star batch, constellation art, deep-sky
// objects, the moving objects farthest first, the placed labels, the ground, the compass points, the
// finder reticle and the selection marker. Also the off-screen frame behind pictures of single objects.
//
// Scene positions are light-years with the Sun at the origin; the frame's date is options.t.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/FixedObjectDatabase.h"
#include "foundation/Mat.h"
#include "gpu/CommandBuffer.h"
#include "gpu/Image.h"
#include "gpu/RenderCommandEncoder.h"
#include "gpu/RenderPipelineState.h"
#include "render/Camera.h"
#include "render/ConstellationImageRenderer.h"
#include "render/LabelRenderer.h"
#include "render/MovingObjectRenderer.h"
#include "render/RendererOptions.h"
#include "render/SkyboxRenderer.h"
#include "render/StarRenderer.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"

namespace orvella {

struct RenderRequest;

class Renderer {
public:
    using Options = RendererOptions;

    // The near and far planes of the star batch and every later pass: 100 km and 150,000 ly.
    static constexpr double kPassNear = 1.0570008340246156e-11;
    static constexpr double kPassFar = 150000;

    // Publishes the colour format for every pipeline built from now on, makes the per-kind renderers and
    // the two shared pipelines. No GPU device stops the program.
    Renderer(gpu::PixelFormat colorPixelFormat, gpu::PixelFormat depthStencilPixelFormat);
    // Waits for the first frame's catalogue read-ahead.
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer of pictures of single objects: BGRA8 colour, Depth32Float depth, made on first use.
    static Renderer& shared();

    std::shared_ptr<StarRenderer> starRenderer;
    std::unique_ptr<SkyboxRenderer> skyboxRenderer;
    ConstellationImageRenderer constellationImageRenderer;
    LabelRenderer labelRenderer;
    MovingObjectRenderer movingObjectRenderer;
    // The red night-vision state the two shared pipelines were built for.
    bool redModeFlag = false;
    std::shared_ptr<gpu::RenderPipelineState> linesPipelineState;
    std::shared_ptr<gpu::RenderPipelineState> texturePipelineState;
    Options options;
    std::shared_ptr<gpu::CommandQueue> commandQueue;
    gpu::PixelFormat colorPixelFormat;
    gpu::PixelFormat depthStencilPixelFormat;

    // What a frame drew, and whether it left work for the frames after it.
    struct FrameReport {
        int stars = 0;  // stars of the catalogue's walk
        int labels = 0; // names placed and drawn over the sky
        int art = 0;    // constellation pictures drawn at the end of their cross-fade
        // Something the frame wants is not drawn yet and a later frame will draw it: octree nodes that
        // a walk did not reach within its loading budget, or a constellation picture still fading.
        bool pending = false;
    };
    // The report of the last frame drawn.
    const FrameReport& lastFrame() const { return lastFrame_; }

    // Told the name of every step of a frame as it runs (a switched-off step is not told); for tracing.
    std::function<void(const std::string&)> stepObserver;

    // Encodes the whole frame for the camera into the encoder and ends the encoding.
    void draw(gpu::RenderCommandEncoder& encoder, const Camera& camera);
    // The frame of the current options seen by the camera, drawn off screen into a target of the
    // camera's screen size times its scale factor; nothing when the target cannot be made.
    std::optional<gpu::Image> renderImage(const Camera& camera);

    // ---- steps of a frame ----
    // Queues the catalogue's stars visible to the camera (and places their labels when asked).
    void renderStars(const Camera& camera, bool labels, double limitingMagnitude);
    // Queues one star of the walk: v magnitudes above the limit, sized by its angular radius over the
    // pixel angle p; labelled when v > 4. A star whose disc is more than a point in radius also shows
    // that disc.
    void addStar(const ObjectPtr& object, const Camera& camera, bool labels, double limitingMagnitude,
                 double pixelAngle, float labelScale);
    // The angular radius (radians) of the star's disc seen from `eye`: the disc the frame draws; 0 for a
    // star without a radius.
    static double starDiscRadius(const Star& star, const Vec3d& eye);
    // The share of the star's disc (angular radius `discRadius`, seen from `eye`) that no planet or
    // moon covers where the frame draws them at t.
    static double uncoveredShare(const Star& star, double discRadius, const Vec3d& eye, double t);
    // The area common to two discs of radii R and r whose centres are s apart (small angles, flat).
    static double discOverlap(double R, double r, double s);
    // The radius in points of a small disc of angular radius `angle` seen towards `direction` in the
    // camera's perspective (0 behind the camera).
    static double projectedRadius(double angle, const Vec3d& direction, const Camera& camera);
    // Discs of at most this radius (points) are left to the star's sprite.
    static constexpr double kLeastDiscRadius = 1;
    // The least angular radius (radians, about 2") of a star's disc that the bodies in front of it dim:
    // the Sun's from anywhere in the planets' system. Smaller discs, every other star's, are points of
    // light that a body's model drawn over them hides, and checking them against every body would
    // cost a frame several milliseconds.
    static constexpr double kLeastShadedDiscAngle = 1e-5;
    // Offers every constellation name in view to label placement, one word per line, in upper case.
    void renderConstellationLabels(const Camera& camera);
    // The members of the list worth drawing: in the view, and either a pixel or more across or bright
    // enough (L is the star limiting magnitude). Bodies below a pixel are moved to t from their parent.
    static std::vector<MovingObjectPtr> visibleMovingObjects(const MovingObjectList& list,
                                                             const std::array<Vec3d, 4>& normals,
                                                             const Camera& camera, const Vec3d& eye, double t,
                                                             float limitingMagnitude);
    // The five lists' visible members (planets, moons, satellites, asteroids, comets), farthest first;
    // equal depths keep that order.
    std::vector<MovingObjectPtr> sortedMovingObjects(const Camera& camera) const;
    // (position - camera position) . camera forward.
    static double viewDepth(MovingObject& object, const Camera& camera);
    // The ground's opacity for a view direction and the observer's zenith: 2z + 1 kept within 0.25 .. 1.
    static double groundAlpha(const Vec3d& forward, const Vec3d& zenith);
    // The observer's local (north, west, up) axes in the scene at t: the inverse horizon matrix.
    static Mat3d inverseHorizonMatrix(const Location* observer, double t);
    // The camera copy of the passes after the star walk.
    static Camera passCamera(const Camera& camera);

    // Reads the deep-sky catalogue nodes the camera sees down to the options' limit into the catalogue's
    // cache, on another thread, without a time budget: the first frame's own walk, which stops at its
    // budget, then finds them there. Only the first call of a renderer does it. (The star walk comes too
    // early in the frame to gain from it.)
    void startCatalogueReadAhead(const Camera& camera);

private:
    std::future<void> catalogueReadAhead_;
    FrameReport frame_;     // the frame being drawn
    FrameReport lastFrame_; // the last one drawn

    void step(const std::string& name);
    void updateRedMode();
    const std::shared_ptr<gpu::RenderPipelineState>& linesPipeline() const;
    const std::shared_ptr<gpu::RenderPipelineState>& texturePipeline() const;
    void drawGrid(gpu::RenderCommandEncoder& encoder, const Camera& camera, bool singleCircle,
                  const Mat3d& frame);
};

// The camera of a picture the object model asks for: at the request's viewpoint looking at its target,
// the request's field and depth range, its size in points times the screen's scale.
Camera pictureCamera(const RenderRequest& request);
// Makes the shared renderer answer the object model's requests for pictures of single objects.
void installPictureRenderer();

} // namespace orvella
