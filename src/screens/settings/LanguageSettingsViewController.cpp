/*
 * Lists the languages from the bundled languages.plist and lets the user choose one, marking it
 * with a checkmark. viewDidLoad decodes the list once, and activeIndex matches the stored language
 * code against it to find the ticked row. Choosing a row moves the checkmark on the visible cells
 * and passes the row's code to Translate::setLanguage, or passes none for the system default. Any
 * failure to find or read the list leaves the table with no rows.
 */
#include "screens/settings/LanguageSettingsViewController.h"

#include "foundation/Bundle.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/Logger.h"
#include "foundation/PropertyList.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "ui/TableViewCell.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Image.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {
constexpr const char* kSystemDefaultName = "System Default";
constexpr const char* kStoredLanguageKey = "TranslateLanguage";
} // namespace

LanguageSettingsViewController::LanguageSettingsViewController() = default;
LanguageSettingsViewController::~LanguageSettingsViewController() = default;

std::optional<std::vector<LanguageSettingsViewController::Language>>
LanguageSettingsViewController::decodeLanguages(std::string_view propertyList) {
    // The property list must hold a top-level array of dictionaries, each with string values under
    // "language" and "iso".
    auto root = parsePropertyList(propertyList);
    if (!root || !root->list()) return std::nullopt;
    std::vector<Language> out;
    for (const Value& item : *root->list()) {
        const Value* name = item.find("language");
        const Value* iso = item.find("iso");
        // One malformed item rejects the whole list rather than being skipped. An empty array
        // gives an empty list, not nullopt.
        if (!name || !iso || !name->isString() || !iso->isString()) return std::nullopt;
        out.push_back({*name->asString(), *iso->asString()});
    }
    return out;
}

std::vector<LanguageSettingsViewController::Language> LanguageSettingsViewController::loadLanguages() {
    auto path = bundleResource("languages", "plist");
    if (!path) {
        ORV_LOG_ERROR("No language list (languages.plist)");
        return {};
    }
    auto text = readFile(*path);
    // A file that cannot be read takes the same path as one that cannot be decoded.
    auto decoded = text ? decodeLanguages(*text) : std::nullopt;
    if (!decoded) {
        ORV_LOG_ERROR("The language list cannot be read: " + path->string());
        return {};
    }
    return *decoded;
}

int LanguageSettingsViewController::activeIndex(const std::vector<Language>& languages,
                                                const std::optional<std::string>& stored) {
    // With nothing stored, row 0 is ticked. For example, stored "de" against [System Default,
    // English "en", German "de"] gives 2. A code that is not in the list gives -1, and no row is
    // ticked.
    if (!stored) return 0;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].iso == *stored) return int(i);
    return -1;
}

void LanguageSettingsViewController::loadView() {
    auto* root = new ui::View();
    tableView = fillWithTable(root);
    setView(root);
}

void LanguageSettingsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    addCloseButton(shared_from_this());
    useOrvellaStyle(*tableView);
    languages = loadLanguages();
    activeLanguage = activeIndex(languages, UserDefaults::standard().stringValue(kStoredLanguageKey));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    tableView->reloadData();
}

void LanguageSettingsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    localize();
}

void LanguageSettingsViewController::localize() {
    setTitle(localizedString("Language"));
}

int LanguageSettingsViewController::numberOfRows(ui::TableView&, int) {
    return int(languages.size());
}

ui::TableCell* LanguageSettingsViewController::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    const Language& entry = languages.at(std::size_t(indexPath.row));
    const std::string name =
        entry.language == kSystemDefaultName ? localizedString(kSystemDefaultName) : entry.language;
    TableViewCell* cell = TableViewCell::withText(name, ui::imageNamed("language"), "", table);
    cell->setAccessoryType(indexPath.row == activeLanguage ? ui::CellAccessory::checkmark
                                                           : ui::CellAccessory::none);
    return cell;
}

void LanguageSettingsViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || std::size_t(indexPath.row) >= languages.size()) return;
    // The old tick is cleared only when its cell is loaded, and that cell is looked up in the
    // tapped row's section. An index of -1 is skipped.
    if (activeLanguage >= 0 && std::size_t(activeLanguage) < languages.size())
        if (auto* cell = table.cellForRow({indexPath.section, activeLanguage}))
            cell->setAccessoryType(ui::CellAccessory::none);
    activeLanguage = indexPath.row;
    const Language& chosen = languages[std::size_t(indexPath.row)];
    // The system default is recognised here by its code, whereas cellForRow recognises it by its
    // name.
    if (chosen.iso == kSystemDefaultCode)
        Translate::setLanguage(std::nullopt);
    else
        Translate::setLanguage(chosen.iso);
    // Setting accessories on the loaded cells moves the tick without a reload. A row that is not
    // loaded gets its tick from activeLanguage when cellForRow next builds it.
    if (auto* cell = table.cellForRow(indexPath)) cell->setAccessoryType(ui::CellAccessory::checkmark);
}

} // namespace orvella
