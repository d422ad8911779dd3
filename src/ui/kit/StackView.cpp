#include "ui/kit/StackView.h"

#include <QBoxLayout>

namespace orvella::ui {

StackView::StackView(QWidget* parent) : View(parent), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

StackView::~StackView() {
    // The widget base deletes the subviews after this destructor has run: their destroyed signals must
    // not reach the arrangement list any more.
    for (QWidget* view : arranged_)
        QObject::disconnect(view, &QObject::destroyed, this, nullptr);
    arranged_.clear();
}

void StackView::setAxis(Axis axis) {
    axis_ = axis;
    layout_->setDirection(axis == Axis::horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    relayout();
}

void StackView::setSpacing(double spacing) {
    layout_->setSpacing(int(std::lround(spacing)));
}

double StackView::spacing() const {
    return layout_->spacing();
}

void StackView::setAlignment(Alignment alignment) {
    alignment_ = alignment;
    relayout();
}

void StackView::setDistribution(Distribution distribution) {
    distribution_ = distribution;
    relayout();
}

void StackView::addArrangedSubview(QWidget* view) {
    insertArrangedSubview(view, int(arranged_.size()));
}

void StackView::insertArrangedSubview(QWidget* view, int index) {
    index = std::clamp(index, 0, int(arranged_.size()));
    arranged_.insert(arranged_.begin() + index, view);
    view->setParent(this);
    // A subview deleted elsewhere leaves the list at once, so the list never holds a dangling pointer.
    QObject::connect(view, &QObject::destroyed, this, [this, view] { std::erase(arranged_, view); });
    relayout();
    view->show();
}

void StackView::removeArrangedSubview(QWidget* view) {
    if (std::erase(arranged_, view) == 0) return;
    QObject::disconnect(view, &QObject::destroyed, this, nullptr);
    relayout();
}

void StackView::relayout() {
    while (layout_->count() > 0)
        delete layout_->takeAt(0);
    Qt::Alignment cross{};
    bool horizontal = axis_ == Axis::horizontal;
    switch (alignment_) {
    case Alignment::fill:
        break;
    case Alignment::leading:
        cross = horizontal ? Qt::AlignTop : Qt::AlignLeft;
        break;
    case Alignment::center:
        cross = horizontal ? Qt::AlignVCenter : Qt::AlignHCenter;
        break;
    case Alignment::trailing:
        cross = horizontal ? Qt::AlignBottom : Qt::AlignRight;
        break;
    }
    for (std::size_t i = 0; i < arranged_.size(); ++i) {
        if (distribution_ == Distribution::equalSpacing && i > 0) layout_->addStretch(1);
        layout_->addWidget(arranged_[i], 0, cross);
    }
}

} // namespace orvella::ui
