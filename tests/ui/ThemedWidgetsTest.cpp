// Themed widgets: colours from the current palette, re-coloured live on "styleChanged"; grabs of each
// widget in both palettes go to <build>/tests/ui/grabs/.

#include <gtest/gtest.h>

#include <sstream>

#include <QTest>
#include <QVBoxLayout>

#include "UiTestSupport.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "platform/Styles.h"
#include "ui/AnnounceView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/LabeledSwitch.h"
#include "ui/PassThroughView.h"
#include "ui/QtConversion.h"
#include "ui/TimeControlComponentView.h"
#include "ui/UpdatingView.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/StackView.h"
#include "ui/kit/Switch.h"

using namespace orvella;

namespace {

// Reads one colour field of the active style through a pointer-to-member and converts it to a
// QColor, so each expectation follows whichever palette is current at the moment it is evaluated.
QColor palette(Color AppStyle::*member) {
    return toQColor(currentStyle().*member);
}

// Red mode is global state in Styles, so every test starts and ends in the normal palette;
// otherwise a test that switches it would change what the next test sees.
class ThemedTest : public test::WidgetTest {
protected:
    void SetUp() override { Styles::setUseRedMode(false); }
    void TearDown() override { Styles::setUseRedMode(false); }

    // A dark window holding the widget, shown so that the widget has entered a window.
    QWidget* host(QWidget* w, QSize size = {240, 80}) {
        window.resize(size);
        setBackgroundColor(&window, Color::fromHex("141418ff"));
        // Each test calls host once on its own fresh fixture window; the layout stretches the
        // widget over the window so that it gets a real size before checks and grabs.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(w);
        window.show();
        return &window;
    }
    // Grabs the whole window, so the dark background is in the picture, and leaves the normal
    // palette on, so any check after it sees normal colours again.
    void grabBoth(const std::string& name) { test::saveGrabsInBothPalettes(&window, name); }
    // The window is a member built after the WidgetTest base constructor, so the application
    // already exists; hosted widgets are parented to it through the layout and go with it at the
    // end of the test.
    ui::View window;
};

} // namespace

TEST_F(ThemedTest, PaletteSwitchRecoloursLiveWidgets) {
    auto* button = new MainScreenButton();
    button->setTitle("Sky");
    host(button);
    EXPECT_TRUE(button->isOn());
    // A newly made button is on, so it takes the bright primary colour.
    EXPECT_EQ(button->tintColor(), palette(&AppStyle::primaryBright));
    // The border is read back as the style's own Color and compared without conversion, unlike the
    // tint.
    EXPECT_EQ(borderColor(button), currentStyle().primaryBright);
    EXPECT_EQ(cornerRadius(button), 22.5);
    EXPECT_EQ(borderWidth(button), 2);
    EXPECT_EQ(shadowRadius(button), 10);
    EXPECT_EQ(shadowOpacity(button), 1.0f);
    // The flag re-colours at once, without a broadcast.
    button->setIsOn(false);
    EXPECT_EQ(button->tintColor(), palette(&AppStyle::primaryMedium));

    // Switching the palette broadcasts to the already shown button, which takes its new tint,
    // background and border without being hosted again.
    Styles::setUseRedMode(true);
    EXPECT_EQ(button->tintColor(), toQColor(Color::fromHex("460000ff")));
    EXPECT_EQ(button->backgroundColor(), toQColor(Color::fromHex("280000ff")));
    EXPECT_EQ(borderColor(button), Color::fromHex("a00000ff"));
    grabBoth("MainScreenButton");
}

TEST_F(ThemedTest, ActiveTimeControlButtonTakesTheNewPalette) {
    auto* button = new TimeControlButton();
    button->setTitle("+1h");
    host(button);
    // An inactive time control button has no background at all, not a transparent one.
    EXPECT_EQ(button->backgroundColor(), std::nullopt);
    EXPECT_EQ(button->tintColor(), palette(&AppStyle::neutralBright));
    button->setActive(true);
    // The button is made active before the switch, so the broadcast has to keep the active look
    // while it swaps the colours.
    Styles::setUseRedMode(true);
    EXPECT_EQ(button->backgroundColor(), toQColor(Color::fromHex("a00000ff")));
    EXPECT_EQ(button->tintColor(), toQColor(Color::fromHex("000000ff")));
    grabBoth("TimeControlButton-active");
}

TEST_F(ThemedTest, PlainAndCheckButtons) {
    auto* plain = new Button();
    plain->setTitle("Now");
    auto* check = new CheckButton();
    check->setTitle("Grid");
    // Both buttons share one box, so a single grab shows them side by side.
    auto* box = new ui::View();
    auto* l = new QHBoxLayout(box);
    l->addWidget(plain);
    l->addWidget(check);
    host(box);
    EXPECT_EQ(plain->tintColor(), palette(&AppStyle::neutralBright));
    EXPECT_EQ(plain->titleColor(), palette(&AppStyle::neutralBright));
    // The check button's title takes the primary colour where the plain button's title takes the
    // neutral one.
    EXPECT_EQ(check->titleColor(), palette(&AppStyle::primaryBright));
    Styles::setUseRedMode(true);
    EXPECT_EQ(plain->titleColor(), toQColor(Color::fromHex("9b0000ff")));
    EXPECT_EQ(check->tintColor(), toQColor(Color::fromHex("a00000ff")));
    grabBoth("Button-and-CheckButton");
}

TEST_F(ThemedTest, TimeControlComponentViewFollowsSelection) {
    auto* component = new TimeControlComponentView();
    auto* label = new ui::Label(component);
    label->setText("2026");
    // The label is parented to the component and also registered with it, so that selection can
    // recolour it.
    component->setLabel(label);
    component->setMinimumSize(80, 40);
    host(component);
    EXPECT_EQ(label->textColor(), palette(&AppStyle::primaryBright));
    // Selecting inverts the colours: the background takes the bright primary colour and the label
    // switches to the darkest neutral.
    component->setSelected(true);
    EXPECT_EQ(component->backgroundColor(), palette(&AppStyle::primaryBright));
    EXPECT_EQ(label->textColor(), palette(&AppStyle::neutralDarkest));
    grabBoth("TimeControlComponentView-selected");
}

TEST_F(ThemedTest, LabelTranslatesFromTheKeyItWasMadeWith) {
    std::map<std::string, std::string> table{{"Catalog", "Katalog"}};
    // The lookup holds the table by reference, so changing an entry later changes what the next
    // localize call returns.
    setTranslationLookup([&table](const std::string& key) -> std::optional<std::string> {
        auto it = table.find(key);
        if (it == table.end()) return std::nullopt;
        return it->second;
    });
    auto* label = new Label("Catalog");
    host(label);
    EXPECT_EQ(label->textColor(), palette(&AppStyle::primaryBright));
    // The label translates from the key it was built with each time, so a second call picks up the
    // changed entry instead of translating the already translated text.
    label->localize();
    EXPECT_EQ(label->text(), "Katalog");
    table["Catalog"] = "Catalogue";
    label->localize();
    EXPECT_EQ(label->text(), "Catalogue");
    // Without a key the label shows what the lookup gives for an absent key.
    Label bare;
    bare.localize();
    EXPECT_EQ(bare.text(), localizedString(std::nullopt));
    Styles::setUseRedMode(true);
    EXPECT_EQ(label->textColor(), toQColor(Color::fromHex("a00000ff")));
    grabBoth("Label");
    // Clearing the lookup keeps the global hook from pointing at this test's table after it is
    // destroyed.
    setTranslationLookup({});
}

// The localisation pass over a view tree: every label, themed or plain, in any depth; a stack view's
// arranged labels hear it twice (so a translation that is itself a key is followed once more); a button
// keeps its title and its insides; a picture label keeps its picture.
TEST_F(ThemedTest, LocalisationPassReachesEveryLabelButtonAndStackView) {
    // "Katalog" is both a translation and a key, so the stacked label shows how many times it was
    // looked up: Catalog becomes Katalog on the first pass and Verzeichnis on the second.
    std::map<std::string, std::string> table{{"Catalog", "Katalog"},
                                             {"Katalog", "Verzeichnis"},
                                             {"Sky", "Himmel"},
                                             {"Moon", "Mond"},
                                             {"Set", "Unter"}};
    setTranslationLookup([&table](const std::string& key) -> std::optional<std::string> {
        auto it = table.find(key);
        if (it == table.end()) return std::nullopt;
        return it->second;
    });
    auto* root = new View();
    auto* nested = new QWidget(root);
    auto* plain = new ui::Label(nested);
    plain->setText("Sky");
    auto* themed = new Label("Moon", nested);
    // It shows "shown" but keeps its key "Moon", so only a pass that translates from the key can
    // produce "Mond".
    themed->setText("shown");
    // Built without a key, this label has its shown text "Sky" translated instead.
    auto* keyless = new Label(nested);
    keyless->setText("Sky");
    auto* stack = new ui::StackView(root);
    auto* arranged = new ui::Label();
    arranged->setText("Catalog");
    stack->addArrangedSubview(arranged);
    auto* button = new ui::Button(root);
    // "Set" and the inner label's "Sky" both have translations, so if they stay unchanged it shows
    // that the pass left the button and its insides alone.
    button->setTitle("Set");
    auto* inButton = new ui::Label(button);
    inButton->setText("Sky");
    auto* picture = new ui::Label(root);
    // A picture label has no text; the check is only that the pass does not replace its pixmap.
    picture->setPixmap(QPixmap(4, 4));
    host(root);

    localizeView(root);
    EXPECT_EQ(plain->text(), "Himmel");
    EXPECT_EQ(themed->text(), "Mond"); // from its key, not from what it showed
    EXPECT_EQ(keyless->text(), "Himmel");
    EXPECT_EQ(arranged->text(), "Verzeichnis"); // looked up twice
    EXPECT_EQ(button->title(), "Set");
    EXPECT_EQ(inButton->text(), "Sky");
    EXPECT_FALSE(picture->pixmap().isNull());
    setTranslationLookup({});
}

TEST_F(ThemedTest, PlainViewWarnsOncePerApplication) {
    std::ostringstream out;
    // Output is captured in a string for the test and handed back to stderr before the count, so
    // later tests still log normally.
    Logger::shared().setOutput(&out);
    auto* view = new View();
    host(view);
    Styles::setUseRedMode(true);
    Logger::shared().setOutput(&std::cerr);
    std::string text = out.str();
    std::size_t count = 0;
    // Counts every occurrence by restarting the search one character past the last hit.
    for (std::size_t p = text.find("You should override applyStyle"); p != std::string::npos;
         p = text.find("You should override applyStyle", p + 1))
        ++count;
    EXPECT_EQ(count, 2u); // entering the window, then the broadcast
}

TEST_F(ThemedTest, LabeledSwitchShowsStateTitleAndReportsFlips) {
    setTranslationLookup([](const std::string& key) -> std::optional<std::string> {
        if (key == "$GRID_EQUATORIAL") return std::string("Equatorial grid");
        return std::nullopt;
    });
    // Built from a translation key and an initial state of on.
    auto* row = new LabeledSwitch(std::string("$GRID_EQUATORIAL"), true);
    host(row, {320, 50});
    EXPECT_TRUE(row->switch_()->isOn());
    row->localize();
    EXPECT_EQ(row->label()->text(), "Equatorial grid");
    EXPECT_EQ(row->label()->textColor(), palette(&AppStyle::brightest));
    EXPECT_EQ(row->label()->font().pointSizeF(), 20);
    // The label runs up to 10 points left of the switch, which keeps its natural size at the right edge.
    window.layout()->activate();
    EXPECT_EQ(row->switch_()->size(), QSize(51, 31));
    EXPECT_EQ(row->switch_()->geometry().right(), row->width() - 1);
    // QRect::right() is left + width - 1, hence the + 1 before the 10-point gap; for example, a
    // label ending at x 258 puts the switch at x 269.
    EXPECT_EQ(row->label()->geometry().right() + 1 + 10, row->switch_()->geometry().left());

    // Without a closure a flip only changes the switch.
    row->switch_()->addAction(ui::ControlEvent::valueChanged, [row] { row->switchTapped(); });
    row->switch_()->click();
    EXPECT_FALSE(row->switch_()->isOn());
    std::vector<bool> reported;
    row->onChangeFunction = [&](bool on) { reported.push_back(on); };
    row->switch_()->click();
    // Only the second flip, made after the closure was set, is reported, and it reports the new
    // state: the first click turned the switch off, the second turned it back on.
    EXPECT_EQ(reported, (std::vector<bool>{true}));
    Styles::setUseRedMode(true);
    EXPECT_EQ(row->label()->textColor(), toQColor(Color::fromHex("ff0000ff")));
    grabBoth("LabeledSwitch");
    setTranslationLookup({});
}

namespace {
// Counts update calls instead of drawing, so the test can see how many ticks fired.
struct CountingView : UpdatingView {
    int updates = 0;
    void update() override { ++updates; }
};
} // namespace

TEST_F(ThemedTest, UpdatingViewKeepsOneTimer) {
    CountingView view;
    view.setUpdateInterval(1.0);
    view.startUpdating();
    // A second start must not add a second timer; with two, each count below would be higher.
    view.startUpdating();
    test::drainMainQueue(); // the first update is due at once
    EXPECT_EQ(view.updates, 1);
    test::advanceMainQueue(3.0);
    // With an interval of 1, three more seconds bring three more ticks: 1 + 3 = 4.
    EXPECT_EQ(view.updates, 4);
    view.stopUpdating();
    EXPECT_FALSE(view.timer()->isValid());
    // Once stopped, more time brings no ticks, so the count stays at 4.
    test::advanceMainQueue(3.0);
    EXPECT_EQ(view.updates, 4);
}

TEST_F(ThemedTest, PassThroughViewTakesTouchesOnlyOnSubviews) {
    ui::View back;
    back.resize(200, 200);
    int backClicks = 0, buttonClicks = 0;
    struct Clickable : ui::View {
        // Points at one of the test's counters, which each press increments.
        int* clicks;
        void mousePressEvent(QMouseEvent*) override { ++*clicks; }
    };
    auto* below = new Clickable();
    below->clicks = &backClicks;
    below->setParent(&back);
    below->setGeometry(0, 0, 200, 200);
    auto* overlay = new PassThroughView(&back);
    overlay->setGeometry(0, 0, 200, 200);
    // Before it has any subview, the overlay claims no point, even one inside its own bounds.
    EXPECT_FALSE(overlay->pointInside({10, 10}));
    auto* button = new ui::Button(overlay);
    button->setGeometry(150, 150, 40, 40);
    button->addAction(ui::ControlEvent::touchUpInside, [&] { ++buttonClicks; });
    back.show();
    EXPECT_TRUE(overlay->pointInside({160, 160}));
    EXPECT_FALSE(overlay->pointInside({10, 10}));
    // The overlay covers both points, yet hit testing finds the view below at an empty spot and
    // the button where the button lies.
    EXPECT_EQ(back.childAt(10, 10), below);
    EXPECT_EQ(back.childAt(160, 160), button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(buttonClicks, 1);
}
