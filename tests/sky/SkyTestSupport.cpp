#include "SkyTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "catalog/StarDatabase.h"
#include "sky/Star.h"

namespace orvella::test {

void openFixtureStars() {
    static bool opened = false;
    if (opened && starDatabase()) return;
    ASSERT_TRUE(Star::loadStarsFrom(fixturePath("catalog")));
    opened = true;
}

} // namespace orvella::test
