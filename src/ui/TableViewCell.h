#pragma once
// The standard list row: a rounded thumbnail on the left, a bold title over an oblique subtitle in the
// lavender list colour, dimmed when the row is disabled. Also the plain tick-mark row of the settings
// lists and the look shared by every table.

#include <optional>
#include <string>

#include <QImage>

#include "ui/kit/TableCell.h"

namespace orvella {

namespace ui {
class ImageView;
class Label;
class StackView;
class TableView;
} // namespace ui

class TableCellObject;

class TableViewCell : public ui::TableCell {
public:
    TableViewCell(ui::CellStyle style, std::optional<std::string> reuseIdentifier, QWidget* parent = nullptr);

    ui::ImageView* thumbnailImageView() const { return thumbnailImageView_; }
    ui::StackView* mainStackView() const { return mainStackView_; }
    ui::StackView* labelStackView() const { return labelStackView_; }
    ui::Label* titleLabel() const { return titleLabel_; }
    ui::Label* subtitleLabel() const { return subtitleLabel_; }

    bool enabled() const { return enabled_; }
    // Stores the flag and sets the text colours.
    void setEnabled(bool enabled);
    // Enabled text primaryBrightFixed, disabled primaryMediumFixed, on the built-in labels (when made) and
    // on the title and subtitle.
    void setTextColors();

    // The title and subtitle turn light grey while selected.
    void setSelected(bool selected, bool animated) override;

    // The reuse identifier of these cells: the class name as the runtime reports it.
    static std::string reuseIdentifierOfClass();
    // A reused cell of this class from the table, or a new one of the subtitle style.
    static TableViewCell* cellFor(ui::TableView& table);
    // A cell showing the texts and the image (none clears it), enabled.
    static TableViewCell* withText(const std::string& text, const std::optional<QImage>& image,
                                   const std::string& subText, ui::TableView& table);
    // A cell for a sky object: its texts, its thumbnail (or category icon, or a 96 x 96 snapshot) and
    // its enabled state.
    static TableViewCell* withObject(const TableCellObject& object, ui::TableView& table);

private:
    ui::ImageView* thumbnailImageView_;
    ui::StackView* mainStackView_;
    ui::StackView* labelStackView_;
    ui::Label* titleLabel_;
    ui::Label* subtitleLabel_;
    bool enabled_ = true;
};

// The tick-mark row of the settings lists (the caller sets the text).
ui::TableCell* checkmarkCell(ui::TableView& table, bool ticked);

// The look of every table: the dimmed background picture, black, no separators, white scroll indicator.
void useOrvellaStyle(ui::TableView& table);

} // namespace orvella
