/*
 * Builds the catalogue-filter screen: ten Catalog entries go into one CheckboxTableViewDelegate,
 * which serves as both the table's data source and its delegate. Each entry reads its tick from
 * filterCatalog and writes its prefix there when chosen. loadView makes the table, and viewDidLoad
 * wires it to the delegate.
 */
#include "screens/settings/DeepSkyObjectCatalogSettings.h"

#include "foundation/Localization.h"
#include "platform/Settings.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace orvella {

bool DeepSkyObjectCatalogSettings::Catalog::checked() const {
    // The comparison is whole-string, so filter "M" ticks Messier but not Melotte.
    return prefix == filterCatalog;
}

void DeepSkyObjectCatalogSettings::Catalog::setChecked(bool checked) {
    if (checked) filterCatalog = prefix;
}

DeepSkyObjectCatalogSettings::DeepSkyObjectCatalogSettings() {
    std::vector<std::shared_ptr<CheckboxEntry>> catalogs;
    // Each catalogue is wrapped in a shared_ptr, which is the form of list the delegate takes.
    auto add = [&](const char* titleKey, std::optional<std::string> prefix) {
        catalogs.push_back(std::make_shared<Catalog>(titleKey, std::move(prefix)));
    };
    add("All", std::nullopt);
    add("Messier", "M");
    add("NGC", "NGC");
    add("IC", "IC");
    add("PGC", "PGC");
    add("LBN", "LBN");
    add("LDN", "LDN");
    add("Collinder", "Collinder");
    add("Melotte", "Melotte");
    add("Sharpless", "Sharpless");
    // The member shared_ptr keeps the delegate alive for as long as this screen, because the table
    // receives only raw pointers to it.
    delegate = std::make_shared<CheckboxTableViewDelegate>(std::move(catalogs));
}

void DeepSkyObjectCatalogSettings::loadView() {
    auto* root = new ui::View();
    tableView = fillWithTable(root);
    setView(root);
}

void DeepSkyObjectCatalogSettings::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(localizedString("Deep Sky Objects"));
    useOrvellaStyle(*tableView);
    // Because one object draws the ticks and handles the choices, both work on the same entries.
    tableView->setDataSource(delegate.get());
    tableView->setDelegate(delegate.get());
    tableView->reloadData();
}

} // namespace orvella
