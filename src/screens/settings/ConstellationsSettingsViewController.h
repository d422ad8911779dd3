#pragma once
// The constellation figures: switches for lines, names, Latin (or Chinese) names, artwork and boundaries,
// which edit the one sky view's fields, and the choice of the figure set, which reloads the figures at
// once (the object model saves the style when the application resigns active).

#include <optional>

#include "screens/settings/SettingsSubScreenViewController.h"
#include "sky/ConstellationLineStyle.h"
#include "ui/kit/TableView.h"

namespace orvella {

class Label;

namespace ui {
class Switch;
}

class ConstellationsSettingsViewController : public SettingsSubScreenViewController,
                                             public ui::TableViewDataSource,
                                             public ui::TableViewDelegate {
public:
    ConstellationsSettingsViewController();

    Label* originalNamesLabel = nullptr;
    ui::Switch* namesSwitch = nullptr;
    ui::Switch* latinNamesSwitch = nullptr;
    ui::Switch* artSwitch = nullptr;
    ui::Switch* boundaries = nullptr;
    // The four figure sets; row n is the style of raw value n.
    ui::TableView* tableView = nullptr;
    QWidget* artRow = nullptr;
    ui::Switch* linesSwitch = nullptr;
    Label* namesLabel = nullptr;
    Label* linesLabel = nullptr;

    // The title keys of the figure sets, by raw style value.
    static const char* styleTitleKey(int row);
    // The style of a row (rows without one give style 0).
    static ConstellationLineStyle styleOfRow(int row);

    void localize() override;
    // The switches from the sky view; the artwork row only while artwork is installed.
    void update() override;
    // The caption of the original-names row: Chinese names while the Chinese figures are in force.
    void setOriginalLanguage();

    void switchLines(ui::Switch& sender);
    void switchLabels(ui::Switch& sender);
    void switchLatinNames(ui::Switch& sender);
    void switchArt(ui::Switch& sender);
    void switchBoundaries(ui::Switch& sender);

    int numberOfRows(ui::TableView&, int) override { return 4; }
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    // Sets the style, drops a selected constellation, reloads the figures (also for the style in force).
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace orvella
