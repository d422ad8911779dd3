#pragma once
// The device's attitude from its motion sensors, polled by the orientation tracker about sixty times a
// second. The application installs a provider backed by the desktop's sensors where it has them; the
// default provider has no sensors at all (desktops steer with the mouse and keys), and tests drive a
// fake one.

#include <memory>
#include <optional>

#include "foundation/Mat.h"

namespace orvella {

// Reference frames of the attitude, as bit values.
enum class AttitudeReferenceFrame : unsigned {
    none = 0,
    xArbitraryZVertical = 1,          // arbitrary heading, z vertical
    xArbitraryCorrectedZVertical = 2, // the same, corrected by the gyroscope
    xMagneticNorthZVertical = 4,      // x towards magnetic north, z vertical
    xTrueNorthZVertical = 8,          // x towards true north, z vertical
};

class MotionProvider {
public:
    virtual ~MotionProvider() = default;

    // The frames this device offers, as a bit set of AttitudeReferenceFrame values.
    virtual unsigned availableAttitudeReferenceFrames() const = 0;
    virtual bool isMagnetometerAvailable() const = 0;
    virtual bool isGyroAvailable() const = 0;

    // How often new samples are wanted, seconds.
    virtual void setDeviceMotionUpdateInterval(double /*seconds*/) {}
    virtual void startDeviceMotionUpdates(AttitudeReferenceFrame frame) = 0;
    virtual void stopDeviceMotionUpdates() = 0;
    virtual bool isDeviceMotionActive() const = 0;
    // The frame the running updates use (none when stopped).
    virtual AttitudeReferenceFrame attitudeReferenceFrame() const = 0;
    // The newest attitude: the rotation matrix whose columns are the device's axes in the reference
    // frame (rows m11 m12 m13 ...); nothing when no sample has arrived.
    virtual std::optional<Mat3d> deviceMotionAttitude() const = 0;

    // The one shared provider (a NoMotionProvider until the application installs another).
    static MotionProvider& shared() { return *sharedProvider(); }
    static std::shared_ptr<MotionProvider> sharedProvider();
    static void setShared(std::shared_ptr<MotionProvider> provider);
};

// No sensors: no frames, never a sample.
class NoMotionProvider : public MotionProvider {
public:
    unsigned availableAttitudeReferenceFrames() const override { return 0; }
    bool isMagnetometerAvailable() const override { return false; }
    bool isGyroAvailable() const override { return false; }
    void startDeviceMotionUpdates(AttitudeReferenceFrame frame) override;
    void stopDeviceMotionUpdates() override;
    bool isDeviceMotionActive() const override { return active_; }
    AttitudeReferenceFrame attitudeReferenceFrame() const override { return frame_; }
    std::optional<Mat3d> deviceMotionAttitude() const override { return std::nullopt; }

private:
    bool active_ = false;
    AttitudeReferenceFrame frame_ = AttitudeReferenceFrame::none;
};

// A provider whose sensors and samples are set by hand (tests, simulations). Samples are delivered
// only while updates run.
class FakeMotionProvider : public MotionProvider {
public:
    unsigned frames = unsigned(AttitudeReferenceFrame::xArbitraryZVertical) |
                      unsigned(AttitudeReferenceFrame::xMagneticNorthZVertical) |
                      unsigned(AttitudeReferenceFrame::xTrueNorthZVertical);
    bool magnetometer = true;
    bool gyro = true;
    std::optional<Mat3d> attitude;
    double updateInterval = 0;
    int startCount = 0;

    unsigned availableAttitudeReferenceFrames() const override { return frames; }
    bool isMagnetometerAvailable() const override { return magnetometer; }
    bool isGyroAvailable() const override { return gyro; }
    void setDeviceMotionUpdateInterval(double seconds) override { updateInterval = seconds; }
    void startDeviceMotionUpdates(AttitudeReferenceFrame frame) override;
    void stopDeviceMotionUpdates() override;
    bool isDeviceMotionActive() const override { return active_; }
    AttitudeReferenceFrame attitudeReferenceFrame() const override { return frame_; }
    std::optional<Mat3d> deviceMotionAttitude() const override;

private:
    bool active_ = false;
    AttitudeReferenceFrame frame_ = AttitudeReferenceFrame::none;
};

} // namespace orvella
