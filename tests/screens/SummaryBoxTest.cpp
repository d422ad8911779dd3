// The summary card: its texts for Mars, its buttons by map mode, and what the buttons ask of the sky view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

#include "ScreensTestSupport.h"
#include "app/SummaryBoxViewController.h"
#include "sky/MovingObject.h"
#include "sky/Star.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"

using namespace orvella;
using namespace orvella::test;

namespace {

class ModeSkyView : public FixedSkyView {
public:
    MapMode mode = MapMode::planetarium;
    MapMode mapMode() const override { return mode; }
};

class SummaryBox : public SolarSystemScreenTest {
protected:
    void SetUp() override {
        SolarSystemScreenTest::SetUp();
        modeSky->camera = sky->camera;
        SkyViewState::setShared(modeSky);
        card->host.trackingObject = [this] { return tracking; };
        card->host.setTrackingObject = [this](CelestialObjectPtr o) { tracking = std::move(o); };
        card->host.goToTarget = [this](const CelestialObjectPtr& o, bool animated) {
            targets.push_back(o);
            EXPECT_TRUE(animated);
        };
        card->host.openObjectDetails = [this](const CelestialObjectPtr& o) { opened.push_back(o); };
        card->host.clearSelection = [this] {
            ++cleared;
            card->view()->hide();
        };
        card->host.applicationIsActive = [this] { return active; };
        for (const auto& p : MovingObject::planets())
            if (p->name() == "Mars") mars = p;
        card->view()->resize(360, 120);
        card->view()->show();
    }
    std::shared_ptr<ModeSkyView> modeSky = std::make_shared<ModeSkyView>();
    std::shared_ptr<SummaryBoxViewController> card = std::make_shared<SummaryBoxViewController>();
    CelestialObjectPtr tracking, mars;
    std::vector<CelestialObjectPtr> targets, opened;
    int cleared = 0;
    bool active = true;
};

} // namespace

TEST_F(SummaryBox, ShowsTheObjectAndButtonsByMode) {
    card->object = mars;
    card->update();
    EXPECT_EQ(card->titleLabel->text(), mars->summaryBoxTitle());
    std::string lines;
    for (const auto& line : mars->summaryFieldsFromPosition(sky->camera))
        lines += (lines.empty() ? "" : "\n") + line;
    EXPECT_EQ(card->propertiesLabel->text(), lines);
    EXPECT_FALSE(card->lockButton->isHidden());
    EXPECT_TRUE(card->bullsEyeButton->isHidden());
    modeSky->mode = MapMode::wholeMap;
    card->update();
    EXPECT_FALSE(card->lockButton->isHidden());
    EXPECT_TRUE(card->bullsEyeButton->isHidden());
    modeSky->mode = MapMode::threeD;
    card->update();
    EXPECT_TRUE(card->lockButton->isHidden());
    EXPECT_FALSE(card->bullsEyeButton->isHidden());
    EXPECT_FALSE(card->infoButton->isHidden());
    EXPECT_FALSE(card->dismissButton->isHidden());
    saveGrab(card->view(), "summary-box-mars");
}

// Lock follows the object, a second tap stops; tracking ended elsewhere clears the lock at the next
// refresh. Dismiss hides the card and stops tracking.
TEST_F(SummaryBox, LockAndDismiss) {
    card->object = mars;
    card->update();
    card->lockTapped();
    EXPECT_TRUE(card->lockButton->isChecked());
    EXPECT_EQ(tracking, mars);
    card->lockTapped();
    EXPECT_FALSE(card->lockButton->isChecked());
    EXPECT_EQ(tracking, nullptr);
    card->lockTapped();
    tracking = nullptr; // the sky view stops following on its own
    card->update();
    EXPECT_FALSE(card->lockButton->isChecked());

    tracking = mars;
    card->dismissButton->click();
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(card->view()->isHidden());
    EXPECT_EQ(tracking, nullptr);
}

TEST_F(SummaryBox, TargetAndInformation) {
    card->bullsEyeButton->click(); // no object: nothing
    card->infoButton->click();
    EXPECT_TRUE(targets.empty());
    EXPECT_TRUE(opened.empty());
    card->object = mars;
    card->bullsEyeButton->click();
    card->infoButton->click();
    EXPECT_EQ(targets, std::vector<CelestialObjectPtr>{mars});
    EXPECT_EQ(opened, std::vector<CelestialObjectPtr>{mars});
}

// In the background the card keeps its last content.
TEST_F(SummaryBox, InactiveApplicationKeepsTheCard) {
    card->object = mars;
    card->update();
    const std::string title = card->titleLabel->text();
    active = false;
    card->object = MovingObject::homePlanet();
    card->update();
    EXPECT_EQ(card->titleLabel->text(), title);
}

// Each button shows a picture of the bundle, or a glyph an installed font draws, and names itself in a
// tooltip; the card is tall enough for its texts and buttons.
TEST_F(SummaryBox, ButtonsShowPicturesOrDrawableGlyphsWithTooltips) {
    card->object = mars;
    card->update();
    const std::pair<ui::Button*, std::string> buttons[] = {{card->bullsEyeButton, "Go to"},
                                                           {card->infoButton, "Details"},
                                                           {card->dismissButton, "Close"},
                                                           {card->lockButton, "Follow"}};
    for (const auto& [button, name] : buttons) {
        SCOPED_TRACE(name);
        EXPECT_EQ(button->toolTip().toStdString(), name);
        if (button->image().isNull()) {
            ASSERT_FALSE(button->text().isEmpty());
            for (char32_t c : button->text().toUcs4())
                EXPECT_TRUE(QFontMetrics(button->font()).inFontUcs4(c)) << std::hex << unsigned(c);
        } else {
            EXPECT_GE(std::min(button->image().width(), button->image().height()), 36);
        }
        EXPECT_GE(button->width(), 30);
    }
    EXPECT_GE(card->view()->sizeHint().height(), card->titleLabel->sizeHint().height() +
                                                     card->propertiesLabel->sizeHint().height() +
                                                     card->infoButton->height());
}

// In the sky view's corner of a 1920x1080 window every line of the card is shown whole: the Sun's
// "Distance: ... Class: G2V" line is wider than the card's usual width. The card grows when a refresh
// brings a longer line, and is sized afresh when laid out for a new object.
TEST_F(SummaryBox, LinesAreShownWhole) {
    auto sun = Star::getSun();
    ASSERT_TRUE(sun);
    ASSERT_TRUE(sun->spectralClass);
    QWidget skyView;
    skyView.resize(1920, 1080);
    card->view()->setParent(&skyView);
    card->object = mars;
    card->update();
    card->layoutInParent();
    skyView.show();
    auto expectWhole = [this, &skyView, &sun](const std::string& what) {
        SCOPED_TRACE(what);
        QApplication::processEvents();
        const QFontMetrics metrics(card->propertiesLabel->font());
        // The label's room as the card's layout gives it, within the card and the sky view.
        const QRect room = card->propertiesLabel->contentsRect();
        const QRect onCard(card->propertiesLabel->mapTo(card->view(), room.topLeft()), room.size());
        EXPECT_TRUE(card->view()->rect().contains(onCard));
        EXPECT_TRUE(skyView.rect().contains(card->view()->geometry()));
        const QString text = QString::fromStdString(card->propertiesLabel->text());
        EXPECT_LE(metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text).height(), room.height());
        for (const QString& line : text.split('\n'))
            EXPECT_LE(metrics.horizontalAdvance(line), room.width()) << line.toStdString();
        EXPECT_NE(text.indexOf("Class: " + QString::fromStdString(*sun->spectralClass)), -1);
    };
    card->object = sun; // a frame's refresh
    card->update();
    expectWhole("refreshed");
    card->layoutInParent(); // selected
    expectWhole("laid out");
    EXPECT_EQ(card->view()->geometry().bottom(), skyView.height() - 9);
    card->view()->setParent(nullptr);
}
