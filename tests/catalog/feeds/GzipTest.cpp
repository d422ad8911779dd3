#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "catalog/feeds/Gzip.h"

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
