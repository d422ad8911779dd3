#pragma once
// The interface language: the languages of the built-in list ("languages.plist"), the one in use ticked.
// Choosing a row switches the whole application to that language, or back to the device's language for
// the "System Default" row (code "xx").

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

class LanguageSettingsViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    struct Language {
        std::string language; // the name shown
        std::string iso;      // the code for the translation module; "xx" for the device's language
        friend bool operator==(const Language&, const Language&) = default;
    };
    // The code of the row that follows the device's language.
    static constexpr const char* kSystemDefaultCode = "xx";

    LanguageSettingsViewController();
    ~LanguageSettingsViewController() override;

    // The ticked row; -1 when none.
    int activeLanguage = -1;
    std::vector<Language> languages;
    ui::TableView* tableView = nullptr;

    // The list in a property list: an array of dictionaries with the texts "language" and "iso". Nothing
    // when the text is not such a list.
    static std::optional<std::vector<Language>> decodeLanguages(std::string_view propertyList);
    // The bundle's list; empty when it cannot be read or decoded.
    static std::vector<Language> loadLanguages();
    // The row to tick: for a stored code the first entry with that code (-1 when none); with no stored
    // code the first row.
    static int activeIndex(const std::vector<Language>& languages, const std::optional<std::string>& stored);

    void localize();
    void update() {}

    int numberOfRows(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
