#pragma once
// Helpers of the sky view tests: a controller on hand-driven clocks, a recording summary card and
// buttons, and an off-screen drawing surface that stands in for the window's GL view.

#include <memory>
#include <string>
#include <vector>

#include "app/Orientation.h"
#include "app/SkyViewController.h"
#include "astro/Location.h"
#include "gpu/RenderTarget.h"
#include "platform/MotionProvider.h"

namespace orvella::test {

class RecordingCard : public SummaryCard {
public:
    CelestialObjectPtr shown;
    bool hidden = true;
    int updates = 0;
    CelestialObjectPtr object() const override { return shown; }
    void setObject(CelestialObjectPtr o) override { shown = std::move(o); }
    void update() override { ++updates; }
    bool isHidden() const override { return hidden; }
    void fadeIn() override { hidden = false; }
    void fadeOut() override {
        hidden = true;
        shown = nullptr;
    }
};

class RecordingButton : public SkyViewButton {
public:
    bool selected = false, on = false;
    int styled = 0;
    void setSelected(bool s) override { selected = s; }
    void setOn(bool o) override { on = o; }
    void applyStyle() override { ++styled; }
};

// A controller whose media clock and present moment are set by hand, with a fake motion source whose
// compass presence the test chooses, at a fixed place.
struct ControllerFixture {
    double media = 1000;    // seconds since the machine started
    double now = 2460000.5; // the present, Julian date
    std::shared_ptr<FakeMotionProvider> motion = std::make_shared<FakeMotionProvider>();
    std::shared_ptr<SkyViewController> sky;
    MetalView view;

    explicit ControllerFixture(bool compass = false) {
        motion->magnetometer = compass;
        motion->frames = compass ? unsigned(AttitudeReferenceFrame::xArbitraryZVertical) |
                                       unsigned(AttitudeReferenceFrame::xTrueNorthZVertical)
                                 : unsigned(AttitudeReferenceFrame::xArbitraryZVertical);
        Orientation::setShared(std::make_shared<Orientation>(motion));
        auto location = std::make_shared<Location>();
        location->setWithLongitude(0, 0);
        location->useLocationManager = false;
        Location::setCurrent(location);
        sky = std::make_shared<SkyViewController>(true);
        sky->mediaTime = [this] { return media; };
        sky->nowJulianDate = [this] { return now; };
        view.boundsSize = Vec2d(400, 300);
        view.contentScaleFactor = 1;
        sky->metalView = &view;
    }
    ~ControllerFixture() {
        SkyViewState::setShared(nullptr);
        Orientation::setShared(nullptr);
        Location::setCurrent(nullptr);
    }
};

// Draws into an off-screen target of the view's pixel size; the picture is read back after each frame.
class OffscreenView : public MetalView {
public:
    std::unique_ptr<gpu::RenderTarget> target;
    gpu::Image image;
    std::optional<gpu::RenderPassDescriptor> currentRenderPassDescriptor() override;
    void presentDrawable() override { image = target->readPixels(); }
};

} // namespace orvella::test
