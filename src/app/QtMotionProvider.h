#pragma once
// Device motion from Qt Sensors: the rotation sensor gives the attitude (with a heading from the compass
// when the sensor has one), the magnetometer's presence says whether there is a compass. On machines
// without these sensors it offers no reference frame and never a sample, like the none provider.

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/MotionProvider.h"

class QRotationSensor;

namespace orvella {

class QtMotionProvider : public MotionProvider {
public:
    QtMotionProvider();
    ~QtMotionProvider() override;

    // Whether the system has a rotation sensor backed by hardware.
    static bool isAvailable();

    // The sensors that Qt lists for each sensor type (QSensor::sensorsForType), by type.
    using SensorList = std::function<std::vector<QByteArray>(const QByteArray& type)>;
    // The identifier of a sensor of the type that stands for hardware, or nothing. Qt's test backend
    // ("dummy.*") lists an accelerometer on every machine, and the generic backend ("generic.*") derives
    // the rotation, tilt and orientation sensors from whatever accelerometer there is: they count only
    // where a real accelerometer does.
    static std::optional<QByteArray> hardwareSensor(const QByteArray& type, const SensorList& sensors);

    unsigned availableAttitudeReferenceFrames() const override;
    bool isMagnetometerAvailable() const override { return magnetometer_; }
    bool isGyroAvailable() const override { return gyro_; }
    void setDeviceMotionUpdateInterval(double seconds) override;
    void startDeviceMotionUpdates(AttitudeReferenceFrame frame) override;
    void stopDeviceMotionUpdates() override;
    bool isDeviceMotionActive() const override;
    AttitudeReferenceFrame attitudeReferenceFrame() const override { return frame_; }
    std::optional<Mat3d> deviceMotionAttitude() const override;

    // The attitude matrix (columns: the reference frame's north, west and up axes in device coordinates)
    // of a rotation reading: x (pitch), y (roll) and z (heading clockwise from north), degrees.
    static Mat3d attitudeFromRotation(double xDegrees, double yDegrees, double zDegrees);

private:
    std::unique_ptr<QRotationSensor> sensor_;
    bool magnetometer_ = false;
    bool gyro_ = false;
    double interval_ = 1.0 / 60;
    AttitudeReferenceFrame frame_ = AttitudeReferenceFrame::none;
};

} // namespace orvella
