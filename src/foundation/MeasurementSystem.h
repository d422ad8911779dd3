#pragma once
// The user's choice between metric and US customary units.

#include <functional>
#include <optional>
#include <string>

namespace orvella {

enum class MeasurementSystem { systemDefault = 0, metric = 1, usCustomary = 2 };

// The stored choice as the settings screen shows it: "metric", "usCustomary", else systemDefault.
MeasurementSystem measurementSystemFromStoredText(const std::optional<std::string>& stored);
// The stored text of a choice: "metric", "usCustomary", or nothing (follow the device).
std::optional<std::string> storedTextOfMeasurementSystem(MeasurementSystem system);
// The system in force for a stored text and a locale: the stored choice, else the locale's own.
MeasurementSystem measurementSystemInForce(const std::optional<std::string>& stored,
                                           const std::string& localeIdentifier);

// The system in force now (metric or usCustomary), read afresh at every call through the installed
// reader. Until the platform layer installs the reader of the stored setting, the current locale decides.
MeasurementSystem currentMeasurementSystem();
using MeasurementSystemReader = std::function<MeasurementSystem()>;
void setMeasurementSystemReader(MeasurementSystemReader reader);

} // namespace orvella
