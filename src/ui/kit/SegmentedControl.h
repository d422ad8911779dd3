#pragma once
// A row of mutually exclusive segments. A user's choice sends valueChanged.

#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

#include "ui/kit/Appearance.h"
#include "ui/kit/Control.h"

class QButtonGroup;
class QHBoxLayout;

namespace orvella::ui {

class SegmentedControl : public QWidget, public Control {
public:
    // The toolkit's target-action (not QWidget's QAction list).
    using Control::addAction;

    static constexpr int noSegment = -1;

    explicit SegmentedControl(const std::vector<std::string>& items = {}, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(titles_.size()); }
    void insertSegment(const std::string& title, int index);
    std::string titleForSegment(int index) const;
    // Renames a segment (nothing for an index out of range).
    void setTitleForSegment(const std::string& title, int index);

    int selectedSegmentIndex() const { return selected_; }
    // Selects without sending valueChanged; noSegment clears the choice.
    void setSelectedSegmentIndex(int index);
    // What a user's tap on a segment does: selects it and sends valueChanged.
    void tapSegment(int index);

    void setTintColor(const QColor& color);
    QColor tintColor() const { return tint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override;

private:
    int segmentAt(QPoint p) const;
    std::vector<std::string> titles_;
    int selected_ = noSegment;
    QColor tint_ = systemTint();
};

} // namespace orvella::ui
