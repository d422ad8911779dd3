/*
 * Implements the helpers the catalogue screens share: the sky hooks, the standard object row, icon
 * loading, a sort key that tolerates NaN, and the search header. All hooks live in one static
 * CatalogSky that reset() refills from the same defaults. Each default looks up
 * SkyViewController::shared() when it runs, not when it is built, so the hooks follow whichever
 * controller is shared at call time.
 */
#include "screens/CatalogSupport.h"

#include <cmath>

#include <QHBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Bundle.h"
#include "foundation/Color.h"
#include "foundation/LabelStyles.h"
#include "screens/AlmanacPictures.h"
#include "sky/MovingObject.h"
#include "ui/QtConversion.h"
#include "ui/TableViewCell.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/SearchBar.h"
#include "ui/kit/TextField.h"

namespace orvella {

namespace {

CatalogSky defaults() {
    CatalogSky sky;
    sky.selectAndLookAt = [](const CelestialObjectPtr& object) {
        SkyViewController::shared()->selectAndLookAt(object);
    };
    sky.makeBookmark = [] { return SkyViewController::shared()->makeBookmark(); };
    sky.applyBookmark = [](const Bookmark& bookmark) {
        auto controller = SkyViewController::shared();
        controller->applyBookmark(bookmark);
        // Moving objects are brought to the restored Julian date before doTargetObject, so the
        // target is aimed using positions for the restored time.
        MovingObject::updateAllToTime(controller->julianDate());
        controller->doTargetObject();
    };
    return sky;
}

} // namespace

CatalogSky& CatalogSky::shared() {
    // Function-local static, built on first use; tests replace hooks by assigning to the returned
    // reference, and reset() overwrites them all at once.
    static CatalogSky sky = defaults();
    return sky;
}

void CatalogSky::reset() {
    shared() = defaults();
}

ui::TableCell* objectCell(CelestialObject& object, ui::TableView& table) {
    ObjectTableCell row = object.tableCell();
    QImage image = almanac::imageFromPicture(row.picture);
    TableViewCell* cell = TableViewCell::withText(
        row.text, image.isNull() ? std::nullopt : std::optional<QImage>(image), row.subText, table);
    cell->setEnabled(row.enabled);
    cell->setAccessoryType(ui::CellAccessory::detailButton);
    cell->setTintColor(toQColor(StyleColors::primaryBrightFixed()));
    return cell;
}

QImage catalogIcon(const std::string& name) {
    if (auto path = bundleResource("images/catalog/" + name, "png"))
        return QImage(QString::fromStdString(path->string()));
    return {};
}

bool keyLess(double a, double b) {
    // NaN keys: keyLess(NaN, 1) and keyLess(NaN, NaN) are false, keyLess(1, NaN) is true, so NaNs
    // are equivalent to each other and all sort last.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

SearchHeader makeSearchHeader(QWidget* parent) {
    SearchHeader header;
    header.view = new QWidget(parent);
    auto* row = new QHBoxLayout(header.view);
    row->setContentsMargins(0, 0, 8, 0);
    header.searchBar = new ui::SearchBar(header.view);
    header.searchBar->setBackgroundColor(QColor(0x1d, 0x1d, 0x22));
    header.searchBar->setTintColor(toQColor(StyleColors::primaryBrightFixed()));
    header.searchBar->setShowsCancelButton(true);
    header.activityIndicator = new ui::ActivityIndicator(header.view);
    header.activityIndicator->setColor(toQColor(StyleColors::primaryBrightFixed()));
    // Stretch 1 gives the bar the spare width; the indicator keeps its own size.
    row->addWidget(header.searchBar, 1);
    row->addWidget(header.activityIndicator);
    header.view->setAutoFillBackground(true);
    QPalette palette = header.view->palette();
    // The row's window colour matches the bar's, so the right margin and the area around the
    // indicator show no seam.
    palette.setColor(QPalette::Window, QColor(0x1d, 0x1d, 0x22));
    header.view->setPalette(palette);
    return header;
}

} // namespace orvella
