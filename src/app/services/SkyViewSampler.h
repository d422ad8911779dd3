#pragma once
// Now and then reports where the sky view points: every 10 s a tick draws a random number and, at the
// sampler's rate (expected samples a minute), sends the camera's direction when it is above the horizon.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Vec.h"

namespace orvella {

// What the sampler reads of the sky view.
class SampledSkyView {
public:
    virtual ~SampledSkyView() = default;
    // The camera's forward vector in the scene's equatorial frame.
    virtual Vec3d cameraForward() const = 0;
    virtual double julianDate() const = 0;
    virtual std::optional<std::string> selectedObjectId() const = 0;
};

class SkyViewSampler : public std::enable_shared_from_this<SkyViewSampler> {
public:
    static constexpr double kTickSeconds = 10;

    // Right ascension and declination (radians) and the selected object's id.
    using SampleSender = std::function<void(double, double, const std::optional<std::string>&)>;
    // A uniform number in [0, 1].
    using RandomSource = std::function<double()>;

    // Without a sender the shared analytics client sends; without a random source a seeded engine draws.
    SkyViewSampler(std::weak_ptr<SampledSkyView> skyView, double averageSamplesPerMinute,
                   SampleSender sender = {}, RandomSource random = {});

    // The sky view sets 0.1 when it comes on screen and 0 when it leaves.
    double averageSamplesPerMinute = 0;

    // Runs a tick now and keeps ticking every 10 s on the main queue while the sampler lives. However
    // often it is called there is one chain of ticks: later calls change nothing.
    void sample();
    // One tick without scheduling the next; true when a sample was sent.
    bool tick();

    bool running() const { return running_; }

private:
    void chain();

    std::weak_ptr<SampledSkyView> skyView_;
    SampleSender sender_;
    RandomSource random_;
    bool running_ = false;
};

} // namespace orvella
