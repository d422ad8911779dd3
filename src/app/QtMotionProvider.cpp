/*
 * Reports device attitude from Qt Sensors' rotation sensor. The constructor looks up
 * hardware-backed sensors once: the magnetometer and gyroscope are only recorded as flags, and a
 * rotation sensor is made only when a real one is listed. Starting and stopping the updates drive
 * that sensor and remember the requested frame. deviceMotionAttitude turns its newest reading into
 * a matrix through attitudeFromRotation, keeping the heading only in the magnetic-north frame.
 */
#include "app/QtMotionProvider.h"

#include <QAccelerometer>
#include <QGyroscope>
#include <QMagnetometer>
#include <QRotationSensor>
#include <cmath>
#include <numbers>

namespace orvella {

namespace {

// Adapts Qt's own sensor list to the SensorList signature, so hardwareSensor can also run on lists
// given by tests.
std::vector<QByteArray> systemSensors(const QByteArray& type) {
    const QList<QByteArray> listed = QSensor::sensorsForType(type);
    return {listed.begin(), listed.end()};
}

std::optional<QByteArray> systemHardwareSensor(const QByteArray& type) {
    return QtMotionProvider::hardwareSensor(type, systemSensors);
}

} // namespace

// Without a hardware rotation sensor, sensor_ stays null and every later call reports no frames,
// no activity and no sample.
QtMotionProvider::QtMotionProvider() {
    magnetometer_ = systemHardwareSensor(QMagnetometer::sensorType).has_value();
    gyro_ = systemHardwareSensor(QGyroscope::sensorType).has_value();
    if (auto rotation = systemHardwareSensor(QRotationSensor::sensorType)) {
        sensor_ = std::make_unique<QRotationSensor>();
        sensor_->setIdentifier(*rotation);
    }
}

QtMotionProvider::~QtMotionProvider() = default;

bool QtMotionProvider::isAvailable() {
    return systemHardwareSensor(QRotationSensor::sensorType).has_value();
}

// Takes the first identifier that counts, in Qt's order. The nested accelerometer lookup never
// recurses further, because generic accelerometers are skipped outright. Example: rotation
// {"generic.rotation"} with accelerometers {"dummy.accel"} finds no accelerometer, so the result
// is nothing.
std::optional<QByteArray> QtMotionProvider::hardwareSensor(const QByteArray& type,
                                                           const SensorList& sensors) {
    const QByteArray accelerometer = QAccelerometer::sensorType;
    for (const QByteArray& identifier : sensors(type)) {
        if (identifier.startsWith("dummy.")) continue;
        if (identifier.startsWith("generic.") &&
            (type == accelerometer || !hardwareSensor(accelerometer, sensors)))
            continue;
        return identifier;
    }
    return std::nullopt;
}

// A bit mask: the arbitrary frame whenever there is a sensor, plus magnetic north only when
// readings carry a z heading.
unsigned QtMotionProvider::availableAttitudeReferenceFrames() const {
    if (!sensor_) return 0;
    unsigned frames = unsigned(AttitudeReferenceFrame::xArbitraryZVertical);
    if (sensor_->hasZ()) frames |= unsigned(AttitudeReferenceFrame::xMagneticNorthZVertical);
    return frames;
}

void QtMotionProvider::setDeviceMotionUpdateInterval(double seconds) {
    interval_ = seconds;
    // The rate is in whole hertz: 1/60 s gives 60. A zero or negative interval is stored but
    // leaves the rate unchanged.
    if (sensor_ && seconds > 0) sensor_->setDataRate(int(std::lround(1 / seconds)));
}

void QtMotionProvider::startDeviceMotionUpdates(AttitudeReferenceFrame frame) {
    frame_ = frame;
    if (sensor_) sensor_->start();
}

void QtMotionProvider::stopDeviceMotionUpdates() {
    frame_ = AttitudeReferenceFrame::none;
    if (sensor_) sensor_->stop();
}

bool QtMotionProvider::isDeviceMotionActive() const {
    return sensor_ && sensor_->isActive();
}

std::optional<Mat3d> QtMotionProvider::deviceMotionAttitude() const {
    if (!sensor_ || !sensor_->isActive()) return std::nullopt;
    const QRotationReading* r = sensor_->reading();
    if (!r) return std::nullopt;
    // Without a heading the arbitrary frame keeps the heading at 0 (dragging aligns it).
    const double z = frame_ == AttitudeReferenceFrame::xMagneticNorthZVertical ? r->z() : 0;
    return attitudeFromRotation(r->x(), r->y(), z);
}

Mat3d QtMotionProvider::attitudeFromRotation(double xDegrees, double yDegrees, double zDegrees) {
    const double k = std::numbers::pi / 180;
    // The reading turns the device from lying flat, top edge north: first about z (the heading,
    // clockwise seen from above), then x (pitch), then y (roll). D maps device axes to the
    // east-north-up frame.
    const Mat3d rz = rotationMatrix(Vec3d(0, 0, 1), -zDegrees * k);
    const Mat3d rx = rotationMatrix(Vec3d(1, 0, 0), xDegrees * k);
    const Mat3d ry = rotationMatrix(Vec3d(0, 1, 0), yDegrees * k);
    const Mat3d d = rz * rx * ry;
    // Reference axes north, west, up in east-north-up components, then in device coordinates (D^T).
    const Mat3d dt = d.transposed();
    const Vec3d north = dt * Vec3d(0, 1, 0), west = dt * Vec3d(-1, 0, 0), up = dt * Vec3d(0, 0, 1);
    // With all angles 0, D is the identity, so the columns are north (0,1,0), west (−1,0,0) and up
    // (0,0,1).
    return Mat3d::withRows(north, west, up).transposed();
}

} // namespace orvella
