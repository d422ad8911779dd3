/*
 * Tests SkyViewSampler with a scripted view and scripted randomness: the fixture records every
 * sent direction and selection, counts each draw, and answers each draw with nextRandom. Each test
 * runs with a place at 51.5 degrees north made current and the manual main queue emptied first;
 * afterwards the queue advances a minute so that leftover tick chains end.
 */
#include <gtest/gtest.h>

#include "SkyTestSupport.h"
#include "app/services/SkyViewSampler.h"
#include "astro/Location.h"
#include "platform/DispatchQueue.h"

using namespace orvella;

namespace {
struct View : SampledSkyView {
    Vec3d forward;
    double jd = 2460848.0;
    std::optional<std::string> selected;
    Vec3d cameraForward() const override { return forward; }
    double julianDate() const override { return jd; }
    std::optional<std::string> selectedObjectId() const override { return selected; }
};

struct Sampler : ::testing::Test {
    std::shared_ptr<test::TestEarth> earth = std::make_shared<test::TestEarth>();
    std::shared_ptr<Location> place;
    std::shared_ptr<View> view = std::make_shared<View>();
    struct Sent {
        double ra, dec;
        std::optional<std::string> id;
    };
    std::vector<Sent> sent;
    // In the chain test each tick draws once, so draws counts its ticks.
    int draws = 0;
    double nextRandom = 0;
    void SetUp() override {
        ASSERT_TRUE(manualMainQueue());
        manualMainQueue()->runPending();
        place = std::make_shared<Location>(51.5 * test::kDeg, 0.0, earth);
        Location::setCurrent(place);
    }
    void TearDown() override {
        Location::setCurrent(nullptr);
        manualMainQueue()->advance(60); // let stray chains see their sampler gone
    }
    std::shared_ptr<SkyViewSampler> make(double rate) {
        return std::make_shared<SkyViewSampler>(
            view, rate,
            [this](double ra, double dec, const std::optional<std::string>& id) {
                sent.push_back({ra, dec, id});
            },
            [this] {
                ++draws;
                return nextRandom;
            });
    }
};
} // namespace

TEST_F(Sampler, SendsTheDirectionAboveTheHorizonWithTheSelection) {
    view->forward = place->zenithAtTime(view->jd) * 2.0; // straight up; any length
    view->selected = "s32263";
    auto sampler = make(0.1);
    EXPECT_TRUE(sampler->tick());
    ASSERT_EQ(sent.size(), 1u);
    const Vec3d f = view->forward;
    // Right ascension comes from the direction's x and y alone, so the doubled length changes
    // nothing.
    EXPECT_DOUBLE_EQ(sent[0].ra, std::atan2(f.y(), f.x()));
    EXPECT_NEAR(sent[0].dec, 51.5 * test::kDeg, 0.3 * test::kDeg); // the zenith's declination is the latitude
    EXPECT_EQ(sent[0].id, std::optional<std::string>("s32263"));

    // Straight down is below the horizon, so tick declines and nothing more is sent.
    view->forward = place->zenithAtTime(view->jd) * -1.0;
    EXPECT_FALSE(sampler->tick());
    EXPECT_EQ(sent.size(), 1u);
}

// With a rate of 0.1 the threshold is 0.1 / 6, about 0.016667: a draw below it samples and one
// above it does not.
TEST_F(Sampler, SamplesAtTheRateOverSix) {
    view->forward = place->zenithAtTime(view->jd);
    auto sampler = make(0.1);
    nextRandom = 0.1 / 6 + 1e-9; // just above the threshold: no sample
    EXPECT_FALSE(sampler->tick());
    nextRandom = 0.1 / 6 - 1e-9;
    EXPECT_TRUE(sampler->tick());
    sampler->averageSamplesPerMinute = 0; // off screen
    // A rate of 0 makes the threshold 0, so even a draw of 0 is not below it.
    nextRandom = 0;
    EXPECT_FALSE(sampler->tick());
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Sampler, OneChainOfTicksHoweverOftenTheViewAppears) {
    view->forward = place->zenithAtTime(view->jd) * -1.0; // below the horizon: ticks go on, nothing is sent
    auto sampler = make(0.1);
    sampler->sample();
    sampler->sample();
    sampler->averageSamplesPerMinute = 0;
    sampler->averageSamplesPerMinute = 0.1;
    sampler->sample();
    // Three sample calls and a rate toggle still made one tick and one draw; each kTickSeconds of
    // queue time then adds one, giving 2, and then 5 after three more.
    EXPECT_EQ(draws, 1);
    manualMainQueue()->advance(SkyViewSampler::kTickSeconds);
    EXPECT_EQ(draws, 2);
    manualMainQueue()->advance(3 * SkyViewSampler::kTickSeconds);
    EXPECT_EQ(draws, 5);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(sampler->running());

    // Once the sampler is gone its chain ends.
    sampler.reset();
    manualMainQueue()->advance(3 * SkyViewSampler::kTickSeconds);
    EXPECT_EQ(draws, 5);
    EXPECT_EQ(manualMainQueue()->pendingCount(), 0u);
}

TEST_F(Sampler, NothingWhenTheSkyViewIsGone) {
    auto sampler = make(0.1);
    // Only the test's own pointer is dropped here; tick then returns false and sends nothing.
    view.reset();
    EXPECT_FALSE(sampler->tick());
    EXPECT_TRUE(sent.empty());
}
