#include "shell/SkyComposition.h"

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QTimer>

#include "astro/Location.h"
#include "foundation/Time.h"
#include "gpu/Device.h"
#include "render/Renderer.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"
#include "shell/MainScreenViewController.h"
#include "shell/SetupWorker.h"
#include "sky/MovingObject.h"

namespace orvella {

void installSkyComposition(bool) {}

std::optional<gpu::Image> renderSkySnapshot(int width, int height) {
    if (!gpu::Device::systemDefault()) return std::nullopt;
    const double jd = julianDateNow();
    auto observer = Location::current();
    auto home = MovingObject::homePlanet();
    if (!observer || !home) return std::nullopt;
    MovingObject::updateAllToTime(jd);
    static Renderer* renderer = new Renderer(gpu::PixelFormat::rgba8Unorm, gpu::PixelFormat::depth32Float);
    renderer->options.t = jd;
    Camera camera;
    camera.screenWidth = width;
    camera.screenHeight = height;
    camera.fieldOfView = 70 * std::numbers::pi / 180;
    camera.position = home->positionAtTime(jd) + observer->positionAtTime(jd);
    const Mat3d h = observer->horizonMatrixAtTime(jd);
    const double altitude = 25 * std::numbers::pi / 180;
    const Vec3d direction = h.row(0) * -std::cos(altitude) + h.row(2) * std::sin(altitude);
    camera.lookAtWithUp(camera.position + direction, h.row(2));
    return renderer->renderImage(camera);
}

void installRunChecks(const LaunchOptions& options, AppDelegate&) {
    if (options.runSeconds > 0)
        QTimer::singleShot(int(options.runSeconds * 1000), qApp, [] { QApplication::quit(); });
}

} // namespace orvella
