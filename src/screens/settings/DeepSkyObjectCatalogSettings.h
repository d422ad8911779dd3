#pragma once
// The deep-sky catalogue filter: a single-choice list of catalogues (or all of them). The ticked row is
// always the one whose prefix equals the application-wide filter; choosing a row writes its prefix there
// (saved with the other application flags when the application resigns active). The deep-sky lists made
// afterwards offer only that catalogue's objects.

#include <memory>
#include <optional>
#include <string>

#include "ui/CheckboxTableViewDelegate.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class TableView;
}

class DeepSkyObjectCatalogSettings : public ui::ViewController {
public:
    // One catalogue: its title key and the name prefix that becomes the filter (none: all catalogues).
    class Catalog : public CheckboxEntry {
    public:
        Catalog(std::string titleKey, std::optional<std::string> prefix)
            : prefix(std::move(prefix)), titleKey_(std::move(titleKey)) {}
        std::string titleKey() const override { return titleKey_; }
        // Ticked when the prefix equals the current filter (two absent values are equal).
        bool checked() const override;
        // Ticking writes the prefix into the filter; unticking does nothing.
        void setChecked(bool checked) override;

        std::optional<std::string> prefix;

    private:
        std::string titleKey_;
    };

    DeepSkyObjectCatalogSettings();

    std::shared_ptr<CheckboxTableViewDelegate> delegate;
    ui::TableView* tableView = nullptr;

protected:
    void loadView() override;
    void viewDidLoad() override;
};

} // namespace orvella
