#pragma once
// One row of the lunar calendar: the Moon's picture at the phase, the phase name, its date and time.

#include "ui/kit/TableCell.h"

namespace orvella {

namespace ui {
class ImageView;
class Label;
class TableView;
} // namespace ui

class MoonPhaseTableViewCell : public ui::TableCell {
public:
    static constexpr const char* kReuseIdentifier = "MoonPhaseTableViewCell";

    MoonPhaseTableViewCell();

    // A row given back by the table, else a new one.
    static MoonPhaseTableViewCell* cellFor(ui::TableView& tableView);

    ui::ImageView* phaseImageView = nullptr;
    ui::Label* phaseNameLabel = nullptr;
    ui::Label* phaseDateLabel = nullptr;
    ui::Label* phaseTimeLabel = nullptr;
};

} // namespace orvella
