// The motion providers without sensors and the defaults store's batch write.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/MotionProvider.h"
#include "platform/UserDefaults.h"

using namespace orvella;

// The default shared provider reports no reference frames and no magnetometer; starting updates
// still marks device motion active, but no attitude ever comes.
TEST(MotionProvider, SharedProviderHasNoSensorsUntilOneIsInstalled) {
    MotionProvider& none = MotionProvider::shared();
    EXPECT_EQ(none.availableAttitudeReferenceFrames(), 0u);
    EXPECT_FALSE(none.isMagnetometerAvailable());
    none.startDeviceMotionUpdates(AttitudeReferenceFrame::xArbitraryZVertical);
    EXPECT_TRUE(none.isDeviceMotionActive());
    EXPECT_FALSE(none.deviceMotionAttitude());
    none.stopDeviceMotionUpdates();

    auto fake = std::make_shared<FakeMotionProvider>();
    fake->attitude = Mat3d::identity();
    // After setShared, shared() returns the installed object itself; its attitude is reported only
    // once updates start, and the requested frame is kept.
    MotionProvider::setShared(fake);
    EXPECT_EQ(&MotionProvider::shared(), fake.get());
    // Samples arrive only while updates run.
    EXPECT_FALSE(MotionProvider::shared().deviceMotionAttitude());
    MotionProvider::shared().startDeviceMotionUpdates(AttitudeReferenceFrame::xTrueNorthZVertical);
    EXPECT_EQ(MotionProvider::shared().attitudeReferenceFrame(), AttitudeReferenceFrame::xTrueNorthZVertical);
    EXPECT_TRUE(MotionProvider::shared().deviceMotionAttitude());
    // Passing nullptr brings back a provider with no sensors.
    MotionProvider::setShared(nullptr);
    EXPECT_EQ(MotionProvider::shared().availableAttitudeReferenceFrames(), 0u);
}

// One setValues call adds "a" and "b" and removes "dropped" through an empty Value; "kept" is
// untouched, so the file decodes to exactly three entries.
TEST(UserDefaults, SetValuesStoresAndRemovesInOneWrite) {
    test::TempHome home;
    auto& store = UserDefaults::standard();
    store.set("kept", Value(1));
    store.set("dropped", Value(true));
    store.setValues({{"a", Value(2.5)}, {"b", Value("x")}, {"dropped", Value()}});
    EXPECT_EQ(store.object("a"), std::optional<Value>(Value(2.5)));
    EXPECT_EQ(store.object("b"), std::optional<Value>(Value("x")));
    EXPECT_FALSE(store.object("dropped"));
    EXPECT_EQ(store.object("kept"), std::optional<Value>(Value(1)));
    const auto onDisk = UserDefaults::decode(test::readTextFile(store.filePath()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->size(), 3u);
}
