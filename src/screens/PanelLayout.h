#pragma once
// The layout of the small information panels: a column of rows, each a caption on the left and a value
// on the right. Captions are translation keys, translated when the panel is localised.

#include <string>
#include <utility>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace orvella {

namespace ui {
class Label;
class View;
} // namespace ui

class PanelLayout {
public:
    // Makes the panel's view with an empty column.
    PanelLayout();
    ui::View* view() const { return view_; }
    // Appends a heading line.
    ui::Label* addTitle(const std::string& captionKey);
    // Appends a row; returns the row and its value label.
    std::pair<QWidget*, ui::Label*> addRow(const std::string& captionKey);
    // Takes the row out of the column for good.
    static void removeRow(QWidget* row);
    // Writes every caption in the current language.
    void localize();

private:
    ui::View* view_;
    QVBoxLayout* column_;
    std::vector<std::pair<ui::Label*, std::string>> captions_;
};

} // namespace orvella
