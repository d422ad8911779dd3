#include "ui/kit/TableCell.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/Appearance.h"
#include "ui/kit/Button.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

namespace orvella::ui {

namespace {

// The round "i" of the detail button, as a template image (the button tints it).
QImage detailButtonImage() {
    QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(3, 3, 38, 38));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(19.5, 11, 5, 5));
    painter.drawRoundedRect(QRectF(19.5, 19, 5, 15), 1.5, 1.5);
    return image;
}

} // namespace

TableCell::TableCell(CellStyle style, std::optional<std::string> reuseIdentifier, QWidget* parent)
    : View(parent), style_(style), reuseIdentifier_(std::move(reuseIdentifier)), content_(new View(this)),
      contentLayout_(new QVBoxLayout(content_)), accessoryLabel_(new Label(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(4);
    row->addWidget(content_, 1);
    row->addWidget(accessoryLabel_, 0, Qt::AlignVCenter);
    contentLayout_->setContentsMargins(16, 6, 4, 6);
    accessoryLabel_->hide();
    QFont f = accessoryLabel_->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    accessoryLabel_->setFont(f);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TableCell::~TableCell() = default;

void TableCell::makeBuiltins() {
    if (builtins_) return;
    builtins_ = new QWidget(content_);
    auto* h = new QHBoxLayout(builtins_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    image_ = new ImageView(builtins_);
    image_->setContentMode(ContentMode::scaleAspectFit);
    image_->hide();
    auto* v = new QVBoxLayout();
    v->setSpacing(2);
    textLabel_ = new Label(builtins_);
    v->addWidget(textLabel_);
    if (style_ != CellStyle::defaultStyle) {
        detailLabel_ = new Label(builtins_);
        v->addWidget(detailLabel_);
    }
    h->addWidget(image_);
    h->addLayout(v, 1);
    contentLayout_->insertWidget(0, builtins_);
}

Label* TableCell::textLabel() {
    makeBuiltins();
    return textLabel_;
}

Label* TableCell::detailTextLabel() {
    makeBuiltins();
    return detailLabel_;
}

ImageView* TableCell::imageView() {
    makeBuiltins();
    image_->show();
    image_->setFixedSize(32, 32);
    return image_;
}

void TableCell::setAccessoryType(CellAccessory accessory) {
    accessory_ = accessory;
    if (accessoryButton_) accessoryButton_->setVisible(accessory == CellAccessory::detailButton);
    switch (accessory) {
    case CellAccessory::detailButton:
        accessoryLabel_->hide();
        if (!accessoryButton_) {
            accessoryButton_ = new Button(this);
            accessoryButton_->setImage(detailButtonImage());
            accessoryButton_->setAccessibilityLabel("More Info");
            accessoryButton_->setFixedSize(30, 30);
            static_cast<QHBoxLayout*>(layout())->addWidget(accessoryButton_, 0, Qt::AlignVCenter);
            accessoryButton_->addAction(ControlEvent::touchUpInside, [this] {
                if (table_ && indexPath_ && table_->delegate())
                    table_->delegate()->accessoryButtonTapped(*table_, *indexPath_);
            });
        }
        accessoryButton_->show();
        break;
    case CellAccessory::none:
        accessoryLabel_->hide();
        break;
    case CellAccessory::checkmark:
        accessoryLabel_->setText("\u2713");
        accessoryLabel_->show();
        break;
    case CellAccessory::disclosureIndicator:
        accessoryLabel_->setText("\u203a");
        accessoryLabel_->show();
        break;
    }
    setTintColor(tint_);
}

void TableCell::setEditingControls(bool deletable, bool movable) {
    if (!deleteButton_ && (deletable || movable)) {
        auto make = [this](const char* title, const char* name, QColor color) {
            auto* button = new Button(this);
            button->setTitle(title);
            button->setAccessibleName(name);
            button->setTitleColor(color);
            button->setFixedSize(32, 32);
            static_cast<QHBoxLayout*>(layout())->addWidget(button, 0, Qt::AlignVCenter);
            return button;
        };
        moveUpButton_ = make("\u25b2", "Move up", QColor(160, 160, 160));
        moveDownButton_ = make("\u25bc", "Move down", QColor(160, 160, 160));
        deleteButton_ = make("\u2212", "Delete", QColor(255, 69, 58));
        // The row is looked up when the button is chosen: cells are reused for other rows.
        deleteButton_->addAction(ControlEvent::touchUpInside, [this] {
            if (table_ && indexPath_) table_->userDeletedRow(*indexPath_);
        });
        moveUpButton_->addAction(ControlEvent::touchUpInside, [this] {
            if (table_ && indexPath_ && indexPath_->row > 0)
                table_->userMovedRow(*indexPath_, {indexPath_->section, indexPath_->row - 1});
        });
        moveDownButton_->addAction(ControlEvent::touchUpInside, [this] {
            if (table_ && indexPath_)
                table_->userMovedRow(*indexPath_, {indexPath_->section, indexPath_->row + 1});
        });
    }
    if (!deleteButton_) return;
    deleteButton_->setVisible(deletable);
    moveUpButton_->setVisible(movable);
    moveDownButton_->setVisible(movable);
}

void TableCell::setTintColor(const QColor& color) {
    tint_ = color;
    accessoryLabel_->setTextColor(accessory_ == CellAccessory::disclosureIndicator ? QColor(128, 128, 128)
                                                                                   : color);
    if (accessoryButton_) {
        accessoryButton_->setTitleColor(color);
        accessoryButton_->setTintColor(color);
    }
}

void TableCell::setSelectedBackgroundView(QWidget* view) {
    delete selectedBackground_;
    selectedBackground_ = view;
    if (!view) return;
    view->setParent(this);
    view->setGeometry(rect());
    view->lower();
    view->setVisible(selected_);
}

void TableCell::setSelected(bool selected, bool) {
    selected_ = selected;
    if (selectedBackground_) {
        selectedBackground_->setGeometry(rect());
        selectedBackground_->lower();
        selectedBackground_->setVisible(selected);
    }
    update();
}

void TableCell::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (!selected_ || selectedBackground_ || !table_ || !table_->highlightFromKeys()) return;
    QPainter painter(this);
    QColor veil = shownColor(tint_);
    veil.setAlphaF(0.3);
    painter.fillRect(rect(), veil);
}

void TableCell::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (selectedBackground_) selectedBackground_->setGeometry(rect());
}

void TableCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position();
    swiped_ = false;
}

void TableCell::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || swiped_ || !table_ || !indexPath_) return;
    QPointF d = event->position() - *pressedAt_;
    // A drag to the left, mostly sideways, shows the row's actions.
    if (d.x() < -40 && std::abs(d.y()) < 20) {
        swiped_ = true;
        table_->revealSwipeActions(*indexPath_);
    }
}

void TableCell::mouseReleaseEvent(QMouseEvent* event) {
    bool tap = pressedAt_ && !swiped_;
    pressedAt_.reset();
    if (tap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && table_ &&
        indexPath_)
        table_->userSelectedRow(*indexPath_);
}

void TableCell::contextMenuEvent(QContextMenuEvent* event) {
    if (table_ && indexPath_) table_->showSwipeActions(*indexPath_, event->globalPos());
}

} // namespace orvella::ui
