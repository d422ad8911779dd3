#include <gtest/gtest.h>

#include "events/Alert.h"
#include "events/MeteorShowerScheduler.h"
#include "sky/MeteorShower.h"

using namespace orvella;

namespace {
// A shower that reports one peak per call, named after its rate.
class FakeShower : public MeteorShower {
public:
    explicit FakeShower(double rate) { frequency = rate; }
    std::vector<AlertRecord> appearancesFrom(double from, double to) override {
        window = {from, to};
        std::string name = std::to_string(static_cast<int>(frequency));
        return {AlertRecord(name, "\u2604\uFE0F", name, "body", "meteorShowers", dateFromJulianDate(from + 1),
                            std::nullopt, "e1", std::nullopt)};
    }
    std::pair<double, double> window{};
};

struct ShowerListScope {
    ShowerListScope() : saved(MeteorShower::meteorShowers()) {}
    ~ShowerListScope() { MeteorShower::meteorShowers() = saved; }
    std::vector<MeteorShowerPtr> saved;
};
} // namespace

TEST(MeteorShowerScheduler, OnlyRatesAbove14InListOrder) {
    ShowerListScope scope;
    auto weak = std::make_shared<FakeShower>(14);
    auto strong = std::make_shared<FakeShower>(15);
    auto strongest = std::make_shared<FakeShower>(120);
    MeteorShower::meteorShowers() = {strongest, weak, strong};
    AlertList alerts = MeteorShowerScheduler::shared().calculateNotificationsAt(2460676.5);
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->name(), "120");
    EXPECT_EQ(alerts[1]->name(), "15");
    EXPECT_EQ(alerts[1]->topic, "meteorShowers");
    EXPECT_EQ(strong->window.first, 2460676.5);
    EXPECT_EQ(strong->window.second, 2460676.5 + 547.863285);
    EXPECT_EQ(weak->window.second, 0.0);

    MeteorShower::meteorShowers().clear();
    EXPECT_TRUE(MeteorShowerScheduler::shared().calculateNotificationsAt(2460676.5).empty());
    EXPECT_EQ(MeteorShowerScheduler::shared().enabledKey(), "MeteorShowerScheduler.enabled");
}
