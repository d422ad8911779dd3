// The settings menus: their order by translated title (accents after plain capitals), the rows of the
// root, appearance and catalogue menus, a fresh screen per chosen row; the sub-screen base: its scrolling
// page, close button and language handling.

#include <memory>
#include <string>
#include <vector>

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "../ScreensTestSupport.h"
#include "SettingsTestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/Translate.h"
#include "screens/LocationSettingsViewController.h"
#include "screens/settings/AppearanceViewController.h"
#include "screens/settings/CatalogSettingsViewController.h"
#include "screens/settings/SettingsRootViewController.h"
#include "screens/settings/SettingsSubScreenViewController.h"
#include "ui/TableViewCell.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// An empty screen type that entries in the sort test are built with; those entries are never
// opened, so nothing beyond the type is needed.
class Plain : public ui::ViewController {};

// Reads the keys straight from the entries vector, whose order after the menu has appeared is the
// sorted order, so the result can be compared without going through the table.
std::vector<std::string> titleKeys(const SettingsViewController& menu) {
    std::vector<std::string> keys;
    for (const auto& entry : menu.entries)
        keys.push_back(entry->titleKey);
    return keys;
}

// The titles the table shows, top to bottom.
std::vector<std::string> shownTitles(SettingsViewController& menu) {
    // A row whose cell is not a TableViewCell gives the marker text instead of a null dereference,
    // so a mismatch shows up in the failure message.
    std::vector<std::string> titles;
    for (int row = 0; row < menu.tableView->numberOfRows(0); ++row) {
        auto* cell = dynamic_cast<TableViewCell*>(menu.tableView->cellForRow({0, row}));
        titles.push_back(cell ? cell->titleLabel()->text() : "<no cell>");
    }
    return titles;
}

// Each test starts the application before any widget is made, and holds a TempHome for as long as
// the fixture lives.
class SettingsMenus : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    TempHome home;
};

} // namespace

TEST_F(SettingsMenus, TitlesSortByCodePointsAfterCanonicalComposition) {
    // Keys without a translation show (and sort by) themselves.
    auto menu = std::make_shared<SettingsViewController>();
    const std::string decomposedE = "E\xCC\x81"; // E + combining acute accent
    // Keys have no translation, so each is its own title and its own sort key.
    for (const char* key : {"\xC3\x89toiles", "Zebra", "apple", "Apple", "Echo"})
        menu->entries.push_back(SettingsEntry::of<Plain>(key, ""));
    menu->entries.push_back(SettingsEntry::of<Plain>(decomposedE + "clair", ""));
    // A second Zebra entry goes in front before sorting; stability must keep it ahead of the later
    // Zebra.
    auto first = SettingsEntry::of<Plain>("Zebra", "first");
    menu->entries.insert(menu->entries.begin(), first);
    // The view is sized before it appears so the table lays out rows and cellForRow has cells to
    // return.
    menu->view()->resize(380, 700);
    appear(*menu);
    // Plain capitals, then lower case, then the accented capital (composed or not); equal titles keep
    // their order.
    EXPECT_EQ(titleKeys(*menu), (std::vector<std::string>{"Apple", "Echo", "Zebra", "Zebra", "apple",
                                                          decomposedE + "clair", "\xC3\x89toiles"}));
    // Inserted at index 0, the extra Zebra ends at index 2, after Apple and Echo and before the
    // other Zebra; the same pointer shows the entry was moved, not rebuilt.
    EXPECT_EQ(menu->entries[2], first);
    EXPECT_EQ(shownTitles(*menu), titleKeys(*menu));
    // Neither of the two equal titles is less than the other, so operator< treats them as
    // equivalent, which is what lets the sort keep their order.
    EXPECT_FALSE(*menu->entries[2] < *menu->entries[3]);
    EXPECT_FALSE(*menu->entries[3] < *menu->entries[2]);
}

TEST_F(SettingsMenus, RootAppearanceAndCatalogMenusInEnglish) {
    // English is set first so the expected titles do not depend on the language an earlier test
    // left.
    Translate::setLanguage("en");
    auto root = std::make_shared<SettingsRootViewController>();
    root->view()->resize(380, 700);
    appear(*root);
    EXPECT_EQ(root->title(), "Settings");
    // Rows come in sorted order of the English titles, so About precedes Appearance and Units ends
    // the list.
    EXPECT_EQ(shownTitles(*root),
              (std::vector<std::string>{"About", "Appearance", "Compass", "Feedback", "Language", "Location",
                                        "Notifications", "Sound", "Time", "Units"}));

    auto appearance = std::make_shared<AppearanceViewController>();
    appearance->view()->resize(380, 700);
    appear(*appearance);
    EXPECT_EQ(appearance->title(), "Appearance");
    EXPECT_EQ(shownTitles(*appearance),
              (std::vector<std::string>{"Accessibility", "Catalog", "Constellations", "Deep Sky", "Grids",
                                        "Head-up display", "Mode", "Night Vision", "Planets", "Stars"}));

    auto catalog = std::make_shared<CatalogSettingsViewController>();
    catalog->view()->resize(380, 700);
    appear(*catalog);
    EXPECT_EQ(catalog->title(), "Catalog");
    EXPECT_EQ(shownTitles(*catalog), (std::vector<std::string>{"Deep Sky Objects"}));

    // Pictures of each menu are saved in both palettes after the checks.
    grabInBothPalettes(root, "settings-root");
    grabInBothPalettes(appearance, "settings-appearance");
    grabInBothPalettes(catalog, "settings-catalog");
}

TEST_F(SettingsMenus, EachChoiceOfARowPushesAFreshScreen) {
    auto root = std::make_shared<SettingsRootViewController>();
    // Without a navigation nothing happens.
    root->view()->resize(380, 700);
    appear(*root);
    // Choosing a row through the delegate method while no navigation holds the menu must neither
    // crash nor push.
    root->didSelectRow(*root->tableView, {0, 5});

    // Wrapping the root makes it the navigation's first screen, so one push leaves two controllers
    // on the stack.
    auto navigation = std::make_shared<ui::NavigationController>(root);
    navigation->view()->resize(380, 700);
    appear(*navigation);
    // The index is checked against its key first, so a change in sort order fails here with a
    // plain message instead of at the cast.
    ASSERT_EQ(root->entries[5]->titleKey, "Location");
    root->tableView->userSelectedRow({0, 5});
    // Queued main work and events run before the stack is inspected.
    drainMain();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto firstScreen = navigation->viewControllers()[1];
    EXPECT_TRUE(std::dynamic_pointer_cast<LocationSettingsViewController>(firstScreen));
    // Back to the root so the same row can be chosen a second time.
    navigation->popViewController(false);
    drainMain();
    root->tableView->userSelectedRow({0, 5});
    drainMain();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    // A different pointer shows each choice builds a new screen rather than reusing the first one.
    EXPECT_NE(navigation->viewControllers()[1], firstScreen);

    // The appearance row opens the appearance menu, whose catalogue row opens the catalogue menu.
    navigation->popViewController(false);
    ASSERT_EQ(root->entries[1]->titleKey, "Appearance");
    root->tableView->userSelectedRow({0, 1});
    drainMain();
    auto appearance =
        std::dynamic_pointer_cast<AppearanceViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(appearance);
    // In the sorted English appearance rows, Catalog sits at index 1, after Accessibility.
    ASSERT_EQ(appearance->entries[1]->titleKey, "Catalog");
    appearance->tableView->userSelectedRow({0, 1});
    drainMain();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<CatalogSettingsViewController>(navigation->viewControllers().back()));
    // Every menu has its close button.
    EXPECT_EQ(root->navigationItem().rightBarButtonItems().size(), 1u);
}

namespace {

// A sub-screen with a tall column of labels, counting its localisations.
class TallSubScreen : public SettingsSubScreenViewController {
public:
    // Counts calls to localize; the title and first label carry the count so the test can tell how
    // many calls came.
    int localized = 0;
    ui::Label* first = nullptr;
    // The base calls this when the screen appears and again on each language change, as the
    // counter checks below show.
    void localize() override {
        ++localized;
        setTitle("Tall " + std::to_string(localized));
        // first stays null until makeContentView has run, so an earlier call changes only the
        // title.
        if (first) first->setText("localised " + std::to_string(localized));
    }

protected:
    // Forty labels of at least 30 pixels make at least 1200 pixels of content, three times the
    // 400-pixel screen height, so the page has to scroll.
    QWidget* makeContentView() override {
        QVBoxLayout* column = nullptr;
        // makeColumn returns the content view and hands back, through the pointer, the layout the
        // labels are added to.
        ui::View* content = makeColumn(&column);
        for (int i = 0; i < 40; ++i) {
            auto* label = new ui::Label(content);
            label->setText("row " + std::to_string(i));
            label->setMinimumHeight(30);
            column->addWidget(label);
            if (!first) first = label;
        }
        return content;
    }
};

} // namespace

TEST_F(SettingsMenus, SubScreenScrollsVerticallyAndFollowsTheLanguage) {
    auto screen = std::make_shared<TallSubScreen>();
    // Until the view is asked for, neither the scroll view nor the content exists; they are built
    // with the view.
    EXPECT_EQ(screen->scrollView(), nullptr);
    EXPECT_EQ(screen->contentView(), nullptr);
    screen->view()->resize(320, 400);
    appear(*screen);
    ASSERT_TRUE(screen->scrollView());
    ASSERT_TRUE(screen->contentView());
    // Appearing localizes exactly once.
    EXPECT_EQ(screen->localized, 1);
    EXPECT_EQ(screen->title(), "Tall 1");
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u); // the close button

    // Taller than the screen: it scrolls vertically; never sideways; as wide as the screen.
    QScrollArea* scroll = screen->scrollView();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // The content is kept as wide as the viewport; with the horizontal bar off, this is what keeps
    // it from scrolling sideways.
    EXPECT_EQ(screen->contentView()->width(), scroll->viewport()->width());
    // After widening to 600, the content follows the viewport once events have run.
    screen->view()->resize(600, 400);
    drainMain();
    EXPECT_EQ(screen->contentView()->width(), scroll->viewport()->width());

    // A language change re-titles the open screen and its texts.
    NotificationCenter::shared().post(Translate::languageDidChange());
    drainMain();
    EXPECT_EQ(screen->localized, 2);
    EXPECT_EQ(screen->title(), "Tall 2");
    EXPECT_EQ(screen->first->text(), "localised 2");

    // Gone screens hear nothing more.
    std::weak_ptr<TallSubScreen> weak = screen;
    // Releasing the only shared owner destroys the screen, as the expired weak pointer proves; the
    // second post must then run without touching it.
    screen.reset();
    EXPECT_TRUE(weak.expired());
    NotificationCenter::shared().post(Translate::languageDidChange());
    drainMain();
}
