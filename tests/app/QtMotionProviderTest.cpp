// Which of the sensors Qt lists stand for hardware: the test backend's accelerometer, which Qt lists on
// every machine, and the generic sensors derived from it are no orientation sensor.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/QtMotionProvider.h"

using namespace orvella;

// Each case lists, per sensor type name, the backends Qt would report, and asks hardwareSensor for
// one type; the expected value is the backend that counts as hardware, or nothing. The generic
// rotation counts only when a real accelerometer is listed beside the test one. A rotation backend
// of its own is taken even though it comes second in the list, after the generic one.
TEST(QtMotionProvider, OnlySensorsBackedByHardwareCount) {
    using Listed = std::map<QByteArray, std::vector<QByteArray>>;
    struct Case {
        const char* name;
        Listed listed;
        QByteArray type;
        std::optional<QByteArray> expected;
    };
    const std::vector<Case> cases = {
        {"a desktop: the test accelerometer and the generic sensors made from it",
         {{"QAccelerometer", {"dummy.accelerometer"}},
          {"QRotationSensor", {"generic.rotation"}},
          {"QAmbientLightSensor", {"dummy.lightsensor"}}},
         "QRotationSensor",
         std::nullopt},
        {"nothing listed", {}, "QRotationSensor", std::nullopt},
        {"the test accelerometer itself",
         {{"QAccelerometer", {"dummy.accelerometer"}}},
         "QAccelerometer",
         std::nullopt},
        {"a tablet's accelerometer behind the generic rotation",
         {{"QAccelerometer", {"dummy.accelerometer", "iio-sensor-proxy.accelerometer"}},
          {"QRotationSensor", {"generic.rotation"}}},
         "QRotationSensor",
         QByteArray("generic.rotation")},
        {"a rotation sensor of its own, listed after the generic one",
         {{"QAccelerometer", {"dummy.accelerometer"}},
          {"QRotationSensor", {"generic.rotation", "sensorfw.rotationsensor"}}},
         "QRotationSensor",
         QByteArray("sensorfw.rotationsensor")},
        {"a magnetometer",
         {{"QMagnetometer", {"iio-sensor-proxy.magnetometer"}}},
         "QMagnetometer",
         QByteArray("iio-sensor-proxy.magnetometer")},
    };
    for (const Case& c : cases) {
        // Stands in for Qt's listing: a type with no entry gives an empty vector, as in the
        // "nothing listed" case.
        const auto list = [&](const QByteArray& type) {
            const auto at = c.listed.find(type);
            return at == c.listed.end() ? std::vector<QByteArray>{} : at->second;
        };
        // The case name goes into the failure message so a failing row can be told apart.
        EXPECT_EQ(QtMotionProvider::hardwareSensor(c.type, list), c.expected) << c.name;
    }
}
