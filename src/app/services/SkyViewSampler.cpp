/*
 * Sends random usage samples of where the sky view points. sample starts a chain that runs tick
 * once, then reschedules itself on the main queue every kTickSeconds for as long as a shared
 * pointer owns the sampler. Each tick passes the direction to the sender only when a random draw
 * succeeds, the view and a location exist, and the view points above the horizon. The sender and
 * the random source can be injected; otherwise samples go to the shared AnalyticsClient and draws
 * come from a seeded Mersenne Twister in [0, 1).
 */
#include "app/services/SkyViewSampler.h"

#include <cmath>
#include <random>

#include "app/services/AnalyticsClient.h"
#include "astro/Location.h"
#include "foundation/Logger.h"
#include "platform/DispatchQueue.h"

namespace orvella {

SkyViewSampler::SkyViewSampler(std::weak_ptr<SampledSkyView> skyView, double rate, SampleSender sender,
                               RandomSource random)
    : averageSamplesPerMinute(rate), skyView_(std::move(skyView)), sender_(std::move(sender)),
      random_(std::move(random)) {
    if (!sender_) {
        sender_ = [](double ra, double dec, const std::optional<std::string>& id) {
            AnalyticsClient::shared().sendSample(ra, dec, id);
        };
    }
    if (!random_) {
        auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
        random_ = [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    }
}

void SkyViewSampler::sample() {
    // A second call while the chain is running does nothing, so only one chain exists.
    if (running_) return;
    running_ = true;
    chain();
}

void SkyViewSampler::chain() {
    tick();
    std::weak_ptr<SkyViewSampler> weak = weak_from_this();
    if (weak.expired()) return; // not owned by a shared pointer: one tick only
    mainQueue().asyncAfter(kTickSeconds, [weak] {
        if (auto self = weak.lock()) self->chain();
    });
}

bool SkyViewSampler::tick() {
    const double r = random_();
    // The chance per tick is rate / 6: a rate of 0.6 fires on about 10% of ticks, and any rate of
    // 6 or more fires on every tick.
    if (!(averageSamplesPerMinute / 6 > r)) return false;
    auto view = skyView_.lock();
    if (!view) return false;
    auto location = Location::current();
    if (!location) return false;
    ORV_LOG_INFO("Attempt success!");
    const Vec3d f = view->cameraForward();
    const Vec2d horizontal = location->horizontalCoordinates(f, view->julianDate());
    ORV_LOG_INFO("Horizontal coordinates: " + horizontal.description());
    // A positive y means the view points above the horizon. A NaN altitude also counts as below.
    if (!(horizontal.y() > 0)) {
        ORV_LOG_INFO("Below horizon");
        return false;
    }
    ORV_LOG_INFO("Above horizon");
    // The right ascension lies in (-π, π], not [0, 2π). The declination divides by the length, so
    // the camera vector need not be a unit vector.
    const double rightAscension = std::atan2(f.y(), f.x());
    const double declination = std::asin(f.z() / f.length());
    sender_(rightAscension, declination, view->selectedObjectId());
    return true;
}

} // namespace orvella
