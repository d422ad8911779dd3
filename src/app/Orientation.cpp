/*
 * Turns device-motion attitude into east, north and zenith directions in the device's basis,
 * adjusted for screen rotation and tracking mode. The constructor falls back to the shared motion
 * provider, asks for 60 updates a second, subscribes to size or orientation changes and to
 * activation, and starts updates. start picks the best reference frame offered. Each updateVectors
 * call reads the attitude, uses fixed vectors when there is none, and after more than 60 misses
 * steps down from true north to magnetic north to arbitrary. shared keeps one instance in a static
 * slot, made on first use.
 */
#include "app/Orientation.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "astro/Location.h"
#include "foundation/Mat.h"
#include "platform/ApplicationNotifications.h"

namespace orvella {

namespace {

std::shared_ptr<Orientation>& sharedSlot() {
    static std::shared_ptr<Orientation> orientation;
    return orientation;
}

bool offers(unsigned frames, AttitudeReferenceFrame frame) {
    return (frames & unsigned(frame)) != 0;
}

// For codes 2 to 4, as produced by interfaceOrientationForRotation, x and y turn about z; any
// other code leaves v unchanged. Example: case 3 maps (1, 0, 0) to (0, 1, 0).
Vec3d forInterface(const Vec3d& v, int interfaceOrientation) {
    switch (interfaceOrientation) {
    case 2:
        return Vec3d(-v[0], -v[1], v[2]);
    case 3:
        return Vec3d(-v[1], v[0], v[2]);
    case 4:
        return Vec3d(v[1], -v[0], v[2]);
    default:
        return v;
    }
}

} // namespace

Orientation::Orientation(std::shared_ptr<MotionProvider> provider)
    : provider_(provider ? std::move(provider) : MotionProvider::sharedProvider()) {
    provider_->setDeviceMotionUpdateInterval(1.0 / 60);
    auto& center = NotificationCenter::shared();
    sizeObserver_ =
        ObserverToken(center.addObserver(kChangedSizeOrOrientation, [this](const std::string&, const Value&) {
            interfaceOrientationChanged();
        }));
    activeObserver_ = ObserverToken(center.addObserver(
        ::orvella::applicationDidBecomeActive, [this](const std::string&, const Value&) { start(); }));
    start();
}

// Only exactly 90, 180 and 270 map to 3, 2 and 4; 0 or any other angle gives 1.
int Orientation::interfaceOrientationForRotation(int degrees) {
    switch (degrees) {
    case 90:
        return 3;
    case 180:
        return 2;
    case 270:
        return 4;
    default:
        return 1;
    }
}

void Orientation::interfaceOrientationChanged() {
    // Set first so each early return below (no GUI application, no window, no screen) leaves the
    // unrotated code 1. The focus window is preferred, then the first visible top-level window.
    interfaceOrientation = 1;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible()) {
                window = w;
                break;
            }
    }
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) return;
    interfaceOrientation = interfaceOrientationForRotation(
        screen->angleBetween(screen->nativeOrientation(), screen->orientation()));
}

Orientation& Orientation::shared() {
    auto& slot = sharedSlot();
    // A null set through setShared makes the next call here create a new instance with the default
    // provider.
    if (!slot) slot = std::make_shared<Orientation>();
    return *slot;
}

void Orientation::setShared(std::shared_ptr<Orientation> orientation) {
    sharedSlot() = std::move(orientation);
}

void Orientation::start() {
    // Stopping first lets a repeat call, as on activation, restart with a fresh frame choice.
    if (provider_->isDeviceMotionActive()) provider_->stopDeviceMotionUpdates();
    const unsigned frames = provider_->availableAttitudeReferenceFrames();
    AttitudeReferenceFrame frame = AttitudeReferenceFrame::xArbitraryZVertical;
    if (offers(frames, AttitudeReferenceFrame::xTrueNorthZVertical))
        frame = AttitudeReferenceFrame::xTrueNorthZVertical;
    else if (offers(frames, AttitudeReferenceFrame::xMagneticNorthZVertical))
        frame = AttitudeReferenceFrame::xMagneticNorthZVertical;
    provider_->startDeviceMotionUpdates(frame);
    nilCount = 0;
}

void Orientation::updateVectors() {
    Vec3d east, north, zenith;
    if (auto m = provider_->deviceMotionAttitude()) {
        nilCount = 0;
        const Mat3d& a = *m;
        // Column 0 of the attitude is north, column 2 zenith, and column 1 negated is east.
        north = Vec3d(a(0, 0), a(1, 0), a(2, 0));
        east = Vec3d(-a(0, 1), -a(1, 1), -a(2, 1));
        zenith = Vec3d(a(0, 2), a(1, 2), a(2, 2));
    } else {
        nilCount += 1;
        // After more than 60 calls in a row without attitude, magnetic north falls back to an
        // arbitrary frame and clears azimuthParameter, and true north falls back to magnetic. An
        // arbitrary frame has no fallback, so nilCount keeps rising.
        if (nilCount > 60) {
            const auto frame = provider_->attitudeReferenceFrame();
            if (frame == AttitudeReferenceFrame::xMagneticNorthZVertical) {
                provider_->stopDeviceMotionUpdates();
                provider_->startDeviceMotionUpdates(AttitudeReferenceFrame::xArbitraryZVertical);
                azimuthParameter = 0;
                nilCount = 0;
            } else if (frame == AttitudeReferenceFrame::xTrueNorthZVertical) {
                provider_->stopDeviceMotionUpdates();
                provider_->startDeviceMotionUpdates(AttitudeReferenceFrame::xMagneticNorthZVertical);
                nilCount = 0;
            }
        }
        // Without attitude this call uses fixed vectors: east +x, north −z, zenith +y.
        east = Vec3d(1, 0, 0);
        north = Vec3d(0, 0, -1);
        zenith = Vec3d(0, 1, 0);
    }

    // Read again because the block above may have restarted updates in another frame. Magnetic
    // north is turned about zenith by the location's declination (0 without a location); arbitrary
    // frames turn by azimuthParameter. In both cases east is rebuilt as north × zenith.
    const auto frame = provider_->attitudeReferenceFrame();
    if (frame == AttitudeReferenceFrame::xMagneticNorthZVertical) {
        const auto location = Location::current();
        const double declination = location ? location->magneticDeclination : 0;
        north = rotationMatrix(zenith, declination) * north;
        east = north.cross(zenith);
    } else if (frame == AttitudeReferenceFrame::xArbitraryZVertical ||
               frame == AttitudeReferenceFrame::xArbitraryCorrectedZVertical) {
        north = rotationMatrix(zenith, azimuthParameter) * north;
        east = north.cross(zenith);
    }

    east = forInterface(east, interfaceOrientation);
    north = forInterface(north, interfaceOrientation);
    zenith = forInterface(zenith, interfaceOrientation);
    if (trackingMode == TrackingMode::low) {
        // Maps (x, y, z) to (x, z, −y), applied after the interface rotation.
        auto low = [](const Vec3d& v) { return Vec3d(v[0], v[2], -v[1]); };
        east = low(east);
        north = low(north);
        zenith = low(zenith);
    }
    eastInDeviceBasis = east;
    northInDeviceBasis = north;
    zenithInDeviceBasis = zenith;
    // The y and z components of east, north and zenith, that is, rows 1 and 2 of the matrix whose
    // columns are those vectors.
    deviceY = Vec3d(east[1], north[1], zenith[1]);
    deviceZ = Vec3d(east[2], north[2], zenith[2]);
}

bool Orientation::hasCompass() const {
    return provider_->isMagnetometerAvailable();
}

bool Orientation::hasGyroscope() const {
    return provider_->isGyroAvailable();
}

bool Orientation::hasMotionSensor() const {
    // A zero bitmask means the provider offers no reference frame at all.
    return provider_->availableAttitudeReferenceFrames() != 0;
}

bool Orientation::validDeviceMotionAttitude() const {
    return provider_->deviceMotionAttitude().has_value();
}

} // namespace orvella
