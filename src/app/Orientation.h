#pragma once
// Where the device points: the directions of east, north and the zenith in the device's own axes, read
// from the shared motion provider in the best reference frame it offers, corrected for the magnetic
// declination, a manual heading offset (frames without a heading), the interface orientation and the
// way the device is held. The sky view turns these into its camera each frame while tracking is on.

#include <cstdint>
#include <memory>

#include "foundation/Vec.h"
#include "platform/MotionProvider.h"

namespace orvella {

class Orientation {
public:
    enum class TrackingMode : std::int32_t { high = 0, low = 1 };

    Vec3d eastInDeviceBasis{0, 0, 0};
    Vec3d northInDeviceBasis{0, 0, 0};
    Vec3d zenithInDeviceBasis{0, 0, 0};
    // The device's y axis (up along the screen) and z axis (out of the screen) in (east, north, zenith)
    // components.
    Vec3d deviceY{0, 0, 0};
    Vec3d deviceZ{0, 0, 0};
    // Consecutive updates without a sample.
    std::int64_t nilCount = 0;
    // Heading offset of the arbitrary-heading frames, radians (dragging the sky aligns it).
    double azimuthParameter = 0;
    TrackingMode trackingMode = TrackingMode::high;
    // 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right.
    int interfaceOrientation = 1;

    // Uses the given provider (the shared one when none is given), asks for samples every 1/60 s and
    // starts the updates.
    explicit Orientation(std::shared_ptr<MotionProvider> provider = nullptr);

    // Made on first use with the shared motion provider.
    static Orientation& shared();
    // Replaces the shared tracker (tests; start-up after installing a provider).
    static void setShared(std::shared_ptr<Orientation> orientation);

    MotionProvider& motionManager() const { return *provider_; }

    // (Re)starts the updates in the best frame offered: true north, else magnetic north, else arbitrary.
    void start();
    void applicationDidBecomeActive() { start(); }
    // Recomputes every vector from the newest sample.
    void updateVectors();
    void update() { updateVectors(); }

    bool hasCompass() const;
    bool hasGyroscope() const;
    bool validDeviceMotionAttitude() const;

private:
    std::shared_ptr<MotionProvider> provider_;
};

} // namespace orvella
