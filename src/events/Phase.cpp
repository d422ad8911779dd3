#include "events/Phase.h"

#include <array>

#include "astro/FullMoonNames.h"
#include "astro/Location.h"
#include "astro/ObserverPosition.h"
#include "foundation/Localization.h"
#include "sky/CelestialObject.h"

namespace orvella {

namespace {
const std::array<const char*, 4> kPhaseNames = {"New Moon", "First Quarter", "Full Moon", "Last Quarter"};
const std::array<const char*, 4> kPhaseSymbols = {"\U0001F311", "\U0001F313", "\U0001F315", "\U0001F317"};
} // namespace

void Phase::useTypeWithValue(int value) {
    type = value >= 0 && value <= 3 ? static_cast<PhaseType>(value) : PhaseType::newMoon;
}

std::string Phase::name() const {
    return localizedString(kPhaseNames[static_cast<int>(type)]);
}

std::string Phase::emoji() const {
    return kPhaseSymbols[static_cast<int>(type)];
}

std::string Phase::body() const {
    Date date = startDate();
    std::string text = fillPlaceholders(localizedString("{PHASE_NAME} will occur on {DATE} at {TIME}."),
                                        {{"PHASE_NAME", name()},
                                         {"DATE", dateFormatter().string(date)},
                                         {"TIME", timeFormatter().string(date)}});
    if (type == PhaseType::full) {
        if (supermoonFactor > 0.9) {
            text += "\n" + localizedString("The full moon will appear larger than usual, due to the moon's "
                                           "proximity to Earth.");
        }
        if (auto moonName = fullMoonNames().nameForDate(date)) {
            text += "\nThis moon is also known as the " + moonName->name + ".";
        }
    }
    return text;
}

PicturePtr Phase::icon() const {
    auto object = CelestialObject::findByUniqueId(_targetId);
    if (!object) return nullptr;
    Vec3d viewpoint = observerPositionAtTime(*Location::current(), t);
    return object->renderImage(false, Vec2d(96, 96), viewpoint, Vec3d(0, 0, 1), t);
}

std::string Phase::description() const {
    return "<Phase date=" + dateDescription(startDate()) + " type=" + name() + ">";
}

const DateFormatter& Phase::dateFormatter() {
    static const auto formatter =
        DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::none);
    return *formatter;
}

const DateFormatter& Phase::timeFormatter() {
    static const auto formatter =
        DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    return *formatter;
}

} // namespace orvella
