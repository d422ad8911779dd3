#include "platform/Styles.h"

#include <mutex>

#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace orvella {

namespace {

struct StyleState {
    std::mutex lock;
    AppStyle current = AppStyleRegular();
    double fontMultiplier = 1.0;
    bool useRedMode = false;
    bool useLargeFonts = false;
    LabelStyles labels;
    Vec4f meteorShowerColor;
};

StyleState& state() {
    static StyleState s;
    return s;
}

template <typename F> auto locked(F f) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return f(s);
}

} // namespace

AppStyle currentStyle() {
    return locked([](StyleState& s) { return s.current; });
}

Vec4f meteorShowerColor() {
    return locked([](StyleState& s) { return s.meteorShowerColor; });
}

const std::string& Styles::styleChanged() {
    static const std::string name = "styleChanged";
    return name;
}

double Styles::fontMultiplier() {
    return locked([](StyleState& s) { return s.fontMultiplier; });
}

void Styles::setFontMultiplier(double multiplier) {
    locked([&](StyleState& s) { return s.fontMultiplier = multiplier; });
}

bool Styles::useRedMode() {
    return locked([](StyleState& s) { return s.useRedMode; });
}

void Styles::setUseRedMode(bool on) {
    locked([&](StyleState& s) { return s.useRedMode = on; });
    updateCurrentStyle();
}

bool Styles::useLargeFonts() {
    return locked([](StyleState& s) { return s.useLargeFonts; });
}

void Styles::setUseLargeFonts(bool on) {
    locked([&](StyleState& s) {
        s.useLargeFonts = on;
        return s.fontMultiplier = on ? 1.5 : 1.0;
    });
    buildLabelStyles();
}

LabelStyles Styles::labelStyles() {
    return locked([](StyleState& s) { return s.labels; });
}

#define ORV_LABEL_STYLE(getter, setter)                                                                      \
    TextAttributes Styles::getter() {                                                                        \
        return locked([](StyleState& s) { return s.labels.getter; });                                        \
    }                                                                                                        \
    void Styles::setter(TextAttributes style) {                                                              \
        locked([&](StyleState& s) { return s.labels.getter = std::move(style); });                           \
    }
ORV_LABEL_STYLE(starLabelStyle, setStarLabelStyle)
ORV_LABEL_STYLE(compassLabelStyle, setCompassLabelStyle)
ORV_LABEL_STYLE(compassSmallLabelStyle, setCompassSmallLabelStyle)
ORV_LABEL_STYLE(greekLabelStyle, setGreekLabelStyle)
ORV_LABEL_STYLE(planetLabelStyle, setPlanetLabelStyle)
ORV_LABEL_STYLE(constellationLabelStyle, setConstellationLabelStyle)
ORV_LABEL_STYLE(deepSkyLabelStyle, setDeepSkyLabelStyle)
#undef ORV_LABEL_STYLE

void Styles::setup() {
    locked([](StyleState& s) { return s.meteorShowerColor = StyleColors::meteorShowerColor(); });
    buildLabelStyles();
}

void Styles::buildLabelStyles() {
    locked([](StyleState& s) { return s.labels = LabelStyles::build(s.fontMultiplier); });
}

void Styles::updateCurrentStyle() {
    locked([](StyleState& s) {
        return s.current = s.useRedMode ? AppStyle(AppStyleRedMode()) : AppStyle(AppStyleRegular());
    });
    // Observers re-colour widgets: deliver on the main queue even when the set-up queue switches styles.
    runOnMain([] { NotificationCenter::shared().post(styleChanged()); });
}

} // namespace orvella
