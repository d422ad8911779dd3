#include <gtest/gtest.h>

#include <limits>

#include "RenderSupport.h"
#include "render/ClutterPrevention.h"

using namespace orvella;

namespace {

struct ClutterPreventionTest : ::testing::Test {
    void SetUp() override { ClutterPrevention::clear(); }
    void TearDown() override { ClutterPrevention::clear(); }

    static AttributedText text(const std::string& s) {
        AttributedText t;
        t.text = s;
        return t;
    }
    // A 10 x 10 label at (x, y) with the given priority.
    static void add(double x, double y, float priority, const std::string& name) {
        ClutterPrevention::addWithRect({x, y, 10, 10}, text(name), priority);
    }
    static std::vector<std::string> names() {
        std::vector<std::string> result;
        for (const auto& l : ClutterPrevention::labels())
            result.push_back(l.str ? l.str->text : "<clear>");
        std::sort(result.begin(), result.end());
        return result;
    }
    using Names = std::vector<std::string>;
};

} // namespace

TEST_F(ClutterPreventionTest, AnyLabelGoesIntoAnEmptyListWithItsExclusionZone) {
    add(100, 50, 1, "a");
    ASSERT_EQ(ClutterPrevention::labels().size(), 1u);
    const auto& label = ClutterPrevention::labels()[0];
    EXPECT_EQ(label.rect, (LabelRect{100, 50, 10, 10}));
    EXPECT_EQ(label.exclusionZone, (LabelRect{96, 46, 18, 18}));
    EXPECT_FLOAT_EQ(label.priority, 1);
}

TEST_F(ClutterPreventionTest, EqualPriorityCollisionIsRefusedAndTheFirstStays) {
    add(0, 0, 3, "first");
    add(5, 5, 3, "second");
    EXPECT_EQ(names(), (Names{"first"}));
}

TEST_F(ClutterPreventionTest, HigherPriorityEvictsOnlyTheLowerLabelsItHits) {
    add(0, 0, 2, "two");
    add(0, 20, 3, "three");
    add(40, 10, 9, "nine");
    // 0..20 across both low labels' zones, 11 points clear of "nine" (zones 8 apart).
    ClutterPrevention::addWithRect({0, 5, 21, 15}, text("five"), 5);
    EXPECT_EQ(names(), (Names{"five", "nine"}));
}

TEST_F(ClutterPreventionTest, ARefusedNewcomerRemovesNothing) {
    add(0, 0, 2, "two");
    add(0, 20, 7, "seven");
    ClutterPrevention::addWithRect({0, 5, 10, 15}, text("five"), 5);
    EXPECT_EQ(names(), (Names{"seven", "two"}));
}

TEST_F(ClutterPreventionTest, LabelsConflictWhenCloserThanEightPoints) {
    add(0, 0, 1, "a");
    add(17, 0, 1, "seven apart");
    add(-19, 0, 1, "nine apart");
    EXPECT_EQ(names(), (Names{"a", "nine apart"}));
}

TEST_F(ClutterPreventionTest, ReservedAreasKeepHigherLabelsAndRemoveLowerOnes) {
    add(0, 0, 4, "four");
    ClutterPrevention::addClearRectWithRect({2, 2, 6, 6}, 1);
    EXPECT_EQ(names(), (Names{"<clear>", "four"}));

    ClutterPrevention::clear();
    add(0, 0, 0.5f, "half");
    ClutterPrevention::addClearRectWithRect({2, 2, 6, 6}, 1);
    EXPECT_EQ(names(), (Names{"<clear>"}));

    // A disc reserved with the largest priority keeps every later label off it.
    ClutterPrevention::addClearRectWithRect({100, 100, 30, 30}, std::numeric_limits<float>::max());
    add(110, 110, 1e30f, "over the disc");
    EXPECT_EQ(names(), (Names{"<clear>", "<clear>"}));
}

TEST_F(ClutterPreventionTest, MeasuredPlacementsAreCentredOrHangBelowThePoint) {
    test::ensureGuiApplication();
    AttributedText t = text("Betelgeuse");
    Vec2d measured = measureText(t, 220, 200);
    ASSERT_GT(measured[0], 20);
    ASSERT_GT(measured[1], 5);
    const double w = measured[0] + 4, h = measured[1] + 4;

    ClutterPrevention::addBelowCenter(Vec2d(100, 100), t, 1);
    ASSERT_EQ(ClutterPrevention::labels().size(), 1u);
    const LabelRect below = ClutterPrevention::labels()[0].rect;
    EXPECT_DOUBLE_EQ(below.x, 100 - w / 2);
    EXPECT_DOUBLE_EQ(below.maxY(), 100 - 16); // top edge 16 points below the point
    EXPECT_DOUBLE_EQ(below.width, w);
    EXPECT_DOUBLE_EQ(below.height, h);

    ClutterPrevention::addWithCenter(Vec2d(300, 300), t, 1);
    const LabelRect centred = ClutterPrevention::labels()[0].rect;
    EXPECT_DOUBLE_EQ(centred.x + centred.width / 2, 300);
    EXPECT_DOUBLE_EQ(centred.y + centred.height / 2, 300);
}

TEST_F(ClutterPreventionTest, EqualityAndHashCoverEveryField) {
    using Label = ClutterPrevention::Label;
    Label a{{0, 0, 10, 10}, {-4, -4, 18, 18}, text("x"), 0.0f};
    Label b = a;
    b.priority = -0.0f;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    Label c = a;
    c.str.reset();
    EXPECT_NE(a, c);
    EXPECT_NE(a.hash(), c.hash());
    Label low{{}, {}, {}, 1}, high{{}, {}, {}, 2};
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
}
