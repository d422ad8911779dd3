#pragma once
// The user's stored choice of units, under the defaults key "measurementSystem" ("metric" or
// "usCustomary"; absent: follow the device's locale).

#include "foundation/MeasurementSystem.h"

namespace orvella {

class MeasurementSettings {
public:
    // The stored choice as the units screen shows it (systemDefault for no or an unknown value).
    static MeasurementSystem storedMeasurementSystem();
    // Stores "metric" or "usCustomary", or removes the key for systemDefault.
    static void setStoredMeasurementSystem(MeasurementSystem system);
    // The system in force: the stored choice, else the current locale's. Read afresh at every call.
    static MeasurementSystem currentMeasurementSystem();
    // Makes orvella::currentMeasurementSystem (and so DescribeUnits) follow the stored choice.
    static void install();
};

} // namespace orvella
