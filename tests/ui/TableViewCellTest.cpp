// The standard list row, the tick-mark row, the shared table look and the checkbox list.

#include <gtest/gtest.h>

#include <QTest>

#include "UiTestSupport.h"
#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "ui/CheckboxTableViewDelegate.h"
#include "ui/QtConversion.h"
#include "ui/TableCellObject.h"
#include "ui/TableViewCell.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/StackView.h"
#include "ui/kit/TableView.h"

using namespace orvella;

namespace {

const QColor kBright = toQColor(Color::fromHex("a0a0d7ff"));
const QColor kMedium = toQColor(Color::fromHex("46465fff"));

struct Rows : ui::TableViewDataSource {
    std::function<ui::TableCell*(ui::TableView&, int)> make;
    int count = 1;
    int numberOfRows(ui::TableView&, int) override { return count; }
    ui::TableCell* cellForRow(ui::TableView& t, ui::IndexPath ip) override { return make(t, ip.row); }
};

struct Object : TableCellObject {
    std::optional<QImage> bundle, category;
    mutable std::optional<QSize> snapshotAsked;
    bool enabled = false;
    std::string tableText() const override { return "Mars"; }
    std::string tableSubtext() const override { return "Planet"; }
    bool tableEnabled() const override { return enabled; }
    std::optional<QImage> bundleThumbnail() const override { return bundle; }
    std::optional<QImage> categoryThumbnail() const override { return category; }
    QImage snapshotImage(QSize size) const override {
        snapshotAsked = size;
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(200, 80, 40));
        return image;
    }
};

class CellTest : public test::WidgetTest {
protected:
    void SetUp() override {
        table.resize(360, 300);
        table.setDataSource(&rows);
        useOrvellaStyle(table);
    }
    Rows rows;
    ui::TableView table;
};

} // namespace

TEST_F(CellTest, CellLaysOutTextsRightOfTheThumbnailAndDimsWhenDisabled) {
    rows.make = [](ui::TableView& t, int) {
        return TableViewCell::withText("Vega", std::nullopt, "α Lyrae", t);
    };
    table.reloadData();
    table.show();
    test::drainMainQueue(); // lets the layouts settle
    auto* cell = dynamic_cast<TableViewCell*>(table.cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), TableViewCell::reuseIdentifierOfClass());
    EXPECT_TRUE(cell->thumbnailImageView()->image().isNull());
    EXPECT_EQ(cell->titleLabel()->text(), "Vega");
    EXPECT_EQ(cell->subtitleLabel()->text(), "α Lyrae");
    EXPECT_TRUE(cell->titleLabel()->font().bold());
    EXPECT_TRUE(cell->subtitleLabel()->font().italic());

    // Geometry: the empty 40 x 40 thumbnail still holds its place, the texts sit to its right, the
    // title above the subtitle, all inset 8 points in the cell.
    QRect thumb = cell->thumbnailImageView()->geometry();
    EXPECT_EQ(thumb.size(), QSize(40, 40));
    QPoint titleAt = cell->titleLabel()->mapTo(cell, QPoint(0, 0));
    QPoint subAt = cell->subtitleLabel()->mapTo(cell, QPoint(0, 0));
    QPoint thumbAt = cell->thumbnailImageView()->mapTo(cell, QPoint(0, 0));
    EXPECT_GE(titleAt.x(), thumbAt.x() + 40 + 16);
    EXPECT_EQ(titleAt.x(), subAt.x());
    EXPECT_LT(titleAt.y(), subAt.y());
    EXPECT_GE(thumbAt.x(), 8);

    EXPECT_EQ(cell->titleLabel()->textColor(), kBright);
    cell->setEnabled(false);
    EXPECT_EQ(cell->titleLabel()->textColor(), kMedium);
    EXPECT_EQ(cell->subtitleLabel()->textColor(), kMedium);
    table.userSelectedRow({0, 0});
    EXPECT_EQ(cell->titleLabel()->textColor(), QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));
    EXPECT_TRUE(cell->selectedBackgroundView()->isVisible());
    table.deselectRow({0, 0}, true);
    EXPECT_EQ(cell->subtitleLabel()->textColor(), kMedium);
    // The list colours stay in the red look.
    Styles::setUseRedMode(true);
    EXPECT_EQ(cell->subtitleLabel()->textColor(), kMedium);
    Styles::setUseRedMode(false);

    test::saveGrabsInBothPalettes(&table, "TableViewCell");
}

TEST_F(CellTest, ObjectRowFallsBackToASnapshot) {
    Object object;
    rows.make = [&object](ui::TableView& t, int) { return TableViewCell::withObject(object, t); };
    table.reloadData();
    auto* cell = dynamic_cast<TableViewCell*>(table.cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(object.snapshotAsked, QSize(96, 96));
    EXPECT_EQ(cell->thumbnailImageView()->image().size(), QSize(96, 96));
    EXPECT_EQ(cell->titleLabel()->text(), "Mars");
    EXPECT_FALSE(cell->enabled());

    // A category icon comes before the snapshot; the reused cell takes the new row's values.
    object.snapshotAsked.reset();
    object.category = QImage(16, 16, QImage::Format_ARGB32);
    object.enabled = true;
    table.reloadData();
    EXPECT_EQ(table.cellForRow({0, 0}), cell);
    EXPECT_FALSE(object.snapshotAsked);
    EXPECT_EQ(cell->thumbnailImageView()->image().size(), QSize(16, 16));
    EXPECT_TRUE(cell->enabled());
}

TEST_F(CellTest, CheckmarkCellSwitchesBetweenTickedAndPlain) {
    bool ticked = true;
    rows.make = [&ticked](ui::TableView& t, int) {
        auto* c = checkmarkCell(t, ticked);
        c->textLabel()->setText("Metric");
        return c;
    };
    table.reloadData();
    ui::TableCell* cell = table.cellForRow({0, 0});
    EXPECT_EQ(cell->accessoryType(), ui::CellAccessory::checkmark);
    EXPECT_EQ(cell->backgroundColor(), kMedium);
    EXPECT_TRUE(cell->textLabel()->font().bold());
    EXPECT_EQ(cell->textLabel()->textColor(), kBright);
    test::saveGrabsInBothPalettes(&table, "checkmarkCell-ticked");
    ticked = false;
    table.reloadData();
    EXPECT_EQ(table.cellForRow({0, 0}), cell);
    EXPECT_EQ(cell->accessoryType(), ui::CellAccessory::none);
    EXPECT_EQ(cell->backgroundColor(), std::nullopt);
    EXPECT_FALSE(cell->textLabel()->font().bold());
}

namespace {
// Checked when its prefix is the shared filter, as the catalogue filter rows are.
struct FilterEntry : CheckboxEntry {
    FilterEntry(std::string key, std::optional<std::string> prefix, std::optional<std::string>* filter)
        : key(std::move(key)), prefix(std::move(prefix)), filter(filter) {}
    std::string key;
    std::optional<std::string> prefix;
    std::optional<std::string>* filter;
    std::string titleKey() const override { return key; }
    bool checked() const override { return *filter == prefix; }
    void setChecked(bool on) override {
        if (on) *filter = prefix;
    }
};
struct FlagEntry : CheckboxEntry {
    FlagEntry(std::string key, bool on) : key(std::move(key)), on(on) {}
    std::string key;
    bool on;
    std::string titleKey() const override { return key; }
    bool checked() const override { return on; }
    void setChecked(bool v) override { on = v; }
};
} // namespace

TEST_F(CellTest, CheckboxListTicksExactlyOneEntry) {
    std::optional<std::string> filter; // all catalogues
    CheckboxTableViewDelegate list({std::make_shared<FilterEntry>("All", std::nullopt, &filter),
                                    std::make_shared<FilterEntry>("Messier", "M", &filter),
                                    std::make_shared<FilterEntry>("NGC", "NGC", &filter)});
    table.setDataSource(&list);
    table.setDelegate(&list);
    table.reloadData();
    table.show();
    ASSERT_EQ(table.numberOfRows(0), 3);
    EXPECT_EQ(table.cellForRow({0, 0})->accessoryType(), ui::CellAccessory::checkmark);
    EXPECT_EQ(table.cellForRow({0, 0})->textLabel()->font().weight(), QFont::Black);
    EXPECT_EQ(table.cellForRow({0, 1})->textLabel()->text(), localizedString("Messier"));

    // Choosing the ticked row changes nothing (and keeps the highlight).
    table.userSelectedRow({0, 0});
    EXPECT_EQ(filter, std::nullopt);
    EXPECT_EQ(table.indexPathForSelectedRow(), (ui::IndexPath{0, 0}));

    // Choosing another row ticks it, unticks the other and redraws.
    QTest::mouseClick(table.cellForRow({0, 1}), Qt::LeftButton);
    EXPECT_EQ(filter, "M");
    EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(table.cellForRow({0, 1})->accessoryType(), ui::CellAccessory::checkmark);
    EXPECT_EQ(table.cellForRow({0, 0})->accessoryType(), ui::CellAccessory::none);
    test::saveGrabsInBothPalettes(&table, "CheckboxList");
    table.setDataSource(nullptr);
    table.setDelegate(nullptr);
}

TEST_F(CellTest, CheckboxEntriesWithTheSameKeyKeepTheirState) {
    auto a = std::make_shared<FlagEntry>("Same", false);
    auto b = std::make_shared<FlagEntry>("Same", true);
    auto c = std::make_shared<FlagEntry>("Other", true);
    CheckboxTableViewDelegate list({a, b, c});
    table.setDataSource(&list);
    table.setDelegate(&list);
    table.reloadData();
    table.userSelectedRow({0, 0});
    EXPECT_TRUE(a->on);
    EXPECT_TRUE(b->on);
    EXPECT_FALSE(c->on);
    table.setDataSource(nullptr);
    table.setDelegate(nullptr);
}
