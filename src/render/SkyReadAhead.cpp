#include "render/SkyReadAhead.h"

#include <cmath>
#include <future>
#include <mutex>

#include "catalog/StarDatabase.h"
#include "foundation/Logger.h"
#include "render/ConstellationImageRenderer.h"
#include "render/DeepSkyObjectRenderer.h"
#include "render/MetalTextures.h"
#include "render/Renderer.h"
#include "sky/Constellation.h"

namespace orvella::SkyReadAhead {

namespace {

struct Running {
    std::mutex lock;
    std::future<void> reading;
    std::function<void()> beforeReading;
};

Running& running() {
    static auto* r = new Running(); // lives for the whole run
    return *r;
}

} // namespace

void readStars(const Camera& camera, double starLimitingMagnitude) {
    auto database = starDatabase();
    if (!database) return;
    // The star walk's own camera (Renderer::renderStars).
    Camera c = camera;
    c.zNear = 0.1;
    c.zFar = 100000;
    c.needsUpdate = true;
    const double b = std::pow(10.0, -starLimitingMagnitude / 2.5);
    if (NodePtr root = database->getNode(1, false))
        database->visitVisibleStars(c.frustumPlaneNormals(), false, *root, c.position, b,
                                    [](const ObjectPtr&) {});
}

void readConstellationArt(const Camera& camera) {
    // The picture the art renderer chooses first: the constellation nearest the view's centre.
    const ConstellationPtr best = ConstellationImageRenderer::nearestConstellation(camera);
    if (best && best->imageFileName)
        prepareBundleImages(Constellation::imageBundle(), {*best->imageFileName + ".png"});
}

void start(const Camera& camera, double starLimitingMagnitude, double deepSkyLimitingMagnitude) {
    wait();
    const Camera pass = Renderer::passCamera(camera);
    std::function<void()> beforeReading;
    {
        std::lock_guard guard(running().lock);
        beforeReading = running().beforeReading;
    }
    auto reading = std::async(
        std::launch::async, [camera, pass, starLimitingMagnitude, deepSkyLimitingMagnitude, beforeReading] {
            if (beforeReading) beforeReading();
            try {
                readConstellationArt(camera);
                readStars(camera, starLimitingMagnitude);
                DeepSkyObjectRenderer::readAhead(pass, deepSkyLimitingMagnitude);
            } catch (const std::exception& e) {
                // The frames load what is missing under their budget.
                ORV_LOG_ERROR(std::string("Reading the first view ahead failed: ") + e.what());
            }
        });
    std::lock_guard guard(running().lock);
    running().reading = std::move(reading);
}

void setBeforeReading(std::function<void()> hook) {
    std::lock_guard guard(running().lock);
    running().beforeReading = std::move(hook);
}

void wait() {
    std::future<void> reading;
    {
        std::lock_guard guard(running().lock);
        reading = std::move(running().reading);
    }
    if (reading.valid()) reading.wait();
}

} // namespace orvella::SkyReadAhead
