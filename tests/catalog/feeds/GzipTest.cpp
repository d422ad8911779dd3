#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "catalog/feeds/Gzip.h"
#include "foundation/Interruption.h"

using namespace orvella;

namespace {
std::string gzip(const std::string& text) {
    return test::gzipText(text);
}
} // namespace

TEST(Gzip, RoundTripsAndJoinsMembers) {
    EXPECT_EQ(gunzip(gzip("hello comets")), "hello comets");
    EXPECT_EQ(gunzip(gzip("one ") + gzip("two")), "one two");
    EXPECT_EQ(gunzip(gzip("")), "");
}

TEST(Gzip, RefusesDamagedTruncatedAndOversizedStreams) {
    std::string big;
    for (int i = 0; big.size() < (1 << 20); ++i)
        big += std::to_string(i * 7919 % 100003) + ",";
    std::string packed = gzip(big);
    EXPECT_FALSE(gunzip(packed.substr(0, packed.size() / 2))); // truncated
    EXPECT_FALSE(gunzip(packed.substr(0, packed.size() - 4))); // length trailer missing
    EXPECT_FALSE(gunzip("{\"version\": 3}"));                  // not gzip
    std::string flipped = packed;
    flipped[packed.size() / 2] ^= 0x55;
    EXPECT_FALSE(gunzip(flipped));
    EXPECT_FALSE(gunzip(packed, big.size() - 1)); // over the cap
    EXPECT_TRUE(gunzip(packed, big.size()) == big);
    EXPECT_FALSE(gunzip(packed + "garbage"));
}

// A large answer is unpacked under the end of the run's scope: the unpacking stops at the first
// interruption point once the scope says so (after a mebibyte), not after the whole; without a scope, or
// under one that never says so, the whole comes back.
TEST(Gzip, UnpackingStopsAfterAMebibyteOnceAsked) {
    std::string big;
    for (long long i = 0; big.size() < (std::size_t(8) << 20); ++i)
        big += std::to_string(i * 7919 % 100003) + ",";
    const std::string packed = gzip(big);
    int asked = 0;
    {
        InterruptionScope scope([&] { return ++asked > 0; });
        EXPECT_THROW(gunzip(packed), WorkInterrupted);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(gunzip(packed) == big);
    {
        InterruptionScope scope([&] { return ++asked < 0; });
        EXPECT_TRUE(gunzip(packed) == big);
    }
    EXPECT_GE(asked, 1 + 7); // once for every mebibyte unpacked
}
