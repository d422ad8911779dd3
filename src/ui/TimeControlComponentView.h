#pragma once
// One component (year, month, hour...) of the time-control panel: filled with primaryBright and dark
// text while selected.

#include "ui/View.h"

namespace orvella {

namespace ui {
class Label;
}

class TimeControlComponentView : public View {
public:
    explicit TimeControlComponentView(QWidget* parent = nullptr);

    ui::Label* label() const { return label_; }
    void setLabel(ui::Label* label) { label_ = label; }
    bool selected() const { return selected_; }
    // Stores the flag and applies the style at once.
    void setSelected(bool selected);

    void applyStyle() override;

private:
    ui::Label* label_ = nullptr;
    bool selected_ = false;
};

} // namespace orvella
