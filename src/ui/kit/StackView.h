#pragma once
// A view that lines up its arranged subviews along one axis.

#include <vector>

#include "ui/kit/View.h"

class QBoxLayout;

namespace orvella::ui {

class StackView : public View {
public:
    enum class Axis { horizontal, vertical };
    enum class Alignment { fill, leading, center, trailing };
    enum class Distribution { fill, equalSpacing };

    explicit StackView(QWidget* parent = nullptr);
    ~StackView() override;

    void setAxis(Axis axis);
    Axis axis() const { return axis_; }
    void setSpacing(double spacing);
    double spacing() const;
    void setAlignment(Alignment alignment);
    Alignment alignment() const { return alignment_; }
    void setDistribution(Distribution distribution);
    Distribution distribution() const { return distribution_; }

    void addArrangedSubview(QWidget* view);
    void insertArrangedSubview(QWidget* view, int index);
    // Takes the view out of the arrangement; it stays a child of the stack until deleted or re-parented.
    void removeArrangedSubview(QWidget* view);
    const std::vector<QWidget*>& arrangedSubviews() const { return arranged_; }

private:
    void relayout();
    QBoxLayout* layout_;
    Axis axis_ = Axis::horizontal;
    Alignment alignment_ = Alignment::fill;
    Distribution distribution_ = Distribution::fill;
    std::vector<QWidget*> arranged_;
};

} // namespace orvella::ui
