#include "foundation/MeasurementSystem.h"

#include <memory>
#include <mutex>

#include "foundation/Locale.h"

namespace orvella {

namespace {

struct ReaderHolder {
    std::mutex lock;
    std::shared_ptr<const MeasurementSystemReader> reader;
};

ReaderHolder& holder() {
    static ReaderHolder h;
    return h;
}

} // namespace

MeasurementSystem measurementSystemFromStoredText(const std::optional<std::string>& stored) {
    if (stored == "metric") return MeasurementSystem::metric;
    if (stored == "usCustomary") return MeasurementSystem::usCustomary;
    return MeasurementSystem::systemDefault;
}

std::optional<std::string> storedTextOfMeasurementSystem(MeasurementSystem system) {
    switch (system) {
    case MeasurementSystem::metric:
        return "metric";
    case MeasurementSystem::usCustomary:
        return "usCustomary";
    default:
        return std::nullopt;
    }
}

MeasurementSystem measurementSystemInForce(const std::optional<std::string>& stored,
                                           const std::string& localeIdentifier) {
    MeasurementSystem chosen = measurementSystemFromStoredText(stored);
    if (chosen != MeasurementSystem::systemDefault) return chosen;
    return localeUsesMetricSystem(localeIdentifier) ? MeasurementSystem::metric
                                                    : MeasurementSystem::usCustomary;
}

MeasurementSystem currentMeasurementSystem() {
    std::shared_ptr<const MeasurementSystemReader> reader;
    {
        auto& h = holder();
        std::lock_guard guard(h.lock);
        reader = h.reader;
    }
    if (reader) {
        MeasurementSystem s = (*reader)();
        if (s != MeasurementSystem::systemDefault) return s;
    }
    return measurementSystemInForce(std::nullopt, currentLocaleIdentifier());
}

void setMeasurementSystemReader(MeasurementSystemReader reader) {
    auto& h = holder();
    std::lock_guard guard(h.lock);
    h.reader = reader ? std::make_shared<const MeasurementSystemReader>(std::move(reader)) : nullptr;
}

} // namespace orvella
