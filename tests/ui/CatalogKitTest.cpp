// The toolkit pieces of the catalogue lists: activity indicator, refresh control with F5, the detail
// button of a row, and an alert with a text field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "UiTestSupport.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/RefreshControl.h"
#include "ui/kit/TableView.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

using namespace orvella;
using namespace orvella::ui;

namespace {

class CatalogKitTest : public test::WidgetTest {};

class DetailRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRows(TableView&, int) override { return 3; }
    TableCell* cellForRow(TableView& table, IndexPath indexPath) override {
        TableCell* cell = table.dequeueReusableCell("row");
        if (!cell) cell = new TableCell(CellStyle::defaultStyle, std::string("row"));
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        cell->setAccessoryType(CellAccessory::detailButton);
        return cell;
    }
    void accessoryButtonTapped(TableView&, IndexPath indexPath) override { tapped.push_back(indexPath.row); }
    void didSelectRow(TableView&, IndexPath indexPath) override { selected.push_back(indexPath.row); }
    std::vector<int> tapped, selected;
};

} // namespace

TEST_F(CatalogKitTest, ActivityIndicatorHidesWhenStopped) {
    View parent;
    auto* indicator = new ActivityIndicator(&parent);
    parent.show();
    EXPECT_FALSE(indicator->isVisible());
    indicator->startAnimating();
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_TRUE(indicator->isVisible());
    test::saveGrab(test::grabWidget(indicator), "activity-indicator");
    indicator->stopAnimating();
    EXPECT_FALSE(indicator->isVisible());
    indicator->setHidesWhenStopped(false);
    EXPECT_TRUE(indicator->isVisible());
}

TEST_F(CatalogKitTest, RefreshRunsOnceUntilEndedAndF5AsksToo) {
    View window;
    auto* control = new RefreshControl(&window);
    int requests = 0;
    control->onRefresh = [&] { ++requests; };
    window.show();
    QApplication::setActiveWindow(&window);
    control->button()->click();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_TRUE(control->indicator()->isAnimating());
    control->userRequestedRefresh(); // ignored while running
    EXPECT_EQ(requests, 1);
    control->endRefreshing();
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_FALSE(control->indicator()->isAnimating());
    QTest::keyClick(&window, Qt::Key_F5);
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(control->isRefreshing());
}

TEST_F(CatalogKitTest, DetailButtonGoesToTheDelegateNotToTheSelection) {
    TableView table;
    DetailRows rows;
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.resize(320, 300);
    table.show();
    table.reloadData();
    test::drainMainQueue();
    TableCell* cell = table.cellForRow({0, 1});
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->accessoryButton(), nullptr);
    EXPECT_FALSE(cell->accessoryButton()->image().isNull());
    cell->accessoryButton()->click();
    EXPECT_EQ(rows.tapped, std::vector<int>{1});
    EXPECT_TRUE(rows.selected.empty());
    cell->setAccessoryType(CellAccessory::none);
    EXPECT_FALSE(cell->accessoryButton()->isVisible());
    test::saveGrab(test::grabWidget(&table), "detail-button-rows");
}

TEST_F(CatalogKitTest, AlertTextFieldIsConfiguredAndReadable) {
    auto alert = std::make_shared<AlertController>("Create bookmark", "Name this bookmark");
    bool configured = false;
    alert->addTextField([&](TextField& field) {
        configured = true;
        field.setPlaceholderText("Name");
    });
    std::string seen = "unset";
    std::weak_ptr<AlertController> weak = alert;
    alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel));
    alert->addAction(
        AlertAction("Create bookmark", AlertAction::Style::defaultStyle, [&](const AlertAction&) {
            if (auto a = weak.lock()) seen = a->textFields().at(0)->text();
        }));
    EXPECT_TRUE(alert->textFields().empty());
    alert->view()->resize(360, 240);
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_TRUE(configured);
    alert->textFields()[0]->setText("Orion tonight");
    test::saveGrab(test::grabWidget(alert->view()), "alert-text-field");
    alert->choose(1);
    EXPECT_EQ(seen, "Orion tonight");
}

namespace {

class EditableRows : public TableViewDataSource {
public:
    std::vector<std::string> items = {"a", "b", "c"};
    int numberOfRows(TableView&, int) override { return int(items.size()); }
    TableCell* cellForRow(TableView& table, IndexPath indexPath) override {
        TableCell* cell = table.dequeueReusableCell("row");
        if (!cell) cell = new TableCell(CellStyle::defaultStyle, std::string("row"));
        cell->textLabel()->setText(items.at(std::size_t(indexPath.row)));
        return cell;
    }
    bool canEditRow(TableView&, IndexPath) override { return true; }
    bool canMoveRow(TableView&, IndexPath indexPath) override { return indexPath.row != 2; }
    void commitDelete(TableView&, IndexPath indexPath) override {
        items.erase(items.begin() + indexPath.row);
    }
    void moveRow(TableView&, IndexPath from, IndexPath to) override {
        std::string item = items[std::size_t(from.row)];
        items.erase(items.begin() + from.row);
        items.insert(items.begin() + to.row, item);
    }
};

} // namespace

TEST_F(CatalogKitTest, EditModeDeletesAndReordersThroughTheDataSource) {
    TableView table;
    EditableRows rows;
    table.setDataSource(&rows);
    table.resize(320, 300);
    table.show();
    table.reloadData();
    test::drainMainQueue();
    EXPECT_EQ(table.cellForRow({0, 0})->deleteButton(), nullptr); // no controls outside edit mode

    table.setEditing(true);
    test::drainMainQueue();
    ASSERT_NE(table.cellForRow({0, 0})->deleteButton(), nullptr);
    EXPECT_TRUE(table.cellForRow({0, 0})->moveDownButton()->isVisibleTo(&table));
    EXPECT_FALSE(table.cellForRow({0, 2})->moveDownButton()->isVisibleTo(&table));
    test::saveGrab(test::grabWidget(&table), "table-edit-mode");

    table.cellForRow({0, 0})->moveDownButton()->click();
    EXPECT_EQ(rows.items, (std::vector<std::string>{"b", "a", "c"}));
    table.cellForRow({0, 0})->moveUpButton()->click(); // the first row cannot go higher
    EXPECT_EQ(rows.items, (std::vector<std::string>{"b", "a", "c"}));
    table.cellForRow({0, 1})->deleteButton()->click();
    EXPECT_EQ(rows.items, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(table.numberOfRows(0), 2);

    table.setEditing(false);
    test::drainMainQueue();
    EXPECT_FALSE(table.cellForRow({0, 0})->deleteButton()->isVisibleTo(&table));
}
