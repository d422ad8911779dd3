#include "platform/MeasurementSettings.h"

#include "foundation/Locale.h"
#include "platform/UserDefaults.h"

namespace orvella {

namespace {
constexpr const char* kKey = "measurementSystem";
}

MeasurementSystem MeasurementSettings::storedMeasurementSystem() {
    return measurementSystemFromStoredText(UserDefaults::standard().stringValue(kKey));
}

void MeasurementSettings::setStoredMeasurementSystem(MeasurementSystem system) {
    if (auto text = storedTextOfMeasurementSystem(system))
        UserDefaults::standard().set(kKey, *text);
    else
        UserDefaults::standard().remove(kKey);
}

MeasurementSystem MeasurementSettings::currentMeasurementSystem() {
    return measurementSystemInForce(UserDefaults::standard().stringValue(kKey), currentLocaleIdentifier());
}

void MeasurementSettings::install() {
    setMeasurementSystemReader([] { return MeasurementSettings::currentMeasurementSystem(); });
}

} // namespace orvella
