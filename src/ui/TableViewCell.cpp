#include "ui/TableViewCell.h"

#include <QVBoxLayout>

#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/TableCellObject.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/StackView.h"
#include "ui/kit/TableView.h"

namespace orvella {

namespace {
const QColor kSelectedText = QColor::fromRgbF(2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f); // light grey
} // namespace

TableViewCell::TableViewCell(ui::CellStyle style, std::optional<std::string> reuseIdentifier, QWidget* parent)
    : ui::TableCell(style, std::move(reuseIdentifier), parent), thumbnailImageView_(new ui::ImageView()),
      mainStackView_(new ui::StackView()), labelStackView_(new ui::StackView()), titleLabel_(new ui::Label()),
      subtitleLabel_(new ui::Label()) {
    mainStackView_->setAxis(ui::StackView::Axis::horizontal);
    mainStackView_->setSpacing(16);
    mainStackView_->setAlignment(ui::StackView::Alignment::center);
    mainStackView_->setDistribution(ui::StackView::Distribution::fill);
    contentLayout()->setContentsMargins(8, 8, 8, 8);
    contentLayout()->addWidget(mainStackView_);

    setCornerRadius(thumbnailImageView_, 8);
    thumbnailImageView_->setClipsToBounds(true);
    thumbnailImageView_->setContentMode(ui::ContentMode::scaleAspectFit);
    thumbnailImageView_->setFixedSize(40, 40);
    mainStackView_->addArrangedSubview(thumbnailImageView_);

    titleLabel_->setFont(toQFont(Font::named("Helvetica-Bold", 18)));
    subtitleLabel_->setFont(toQFont(Font::named("Helvetica-Oblique", 14)));

    labelStackView_->setAxis(ui::StackView::Axis::vertical);
    labelStackView_->setDistribution(ui::StackView::Distribution::equalSpacing);
    labelStackView_->addArrangedSubview(titleLabel_);
    labelStackView_->addArrangedSubview(subtitleLabel_);
    labelStackView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mainStackView_->addArrangedSubview(labelStackView_);

    setTintColor(toQColor(StyleColors::primaryBrightFixed()));
    setBackgroundColor(std::nullopt);
    setSelectedBackgroundView(new ui::ImageView(ui::imageNamed("TableViewCellBackground")));
    enabled_ = true;
    setTextColors();
}

void TableViewCell::setEnabled(bool enabled) {
    enabled_ = enabled;
    setTextColors();
}

void TableViewCell::setTextColors() {
    QColor c = toQColor(enabled_ ? StyleColors::primaryBrightFixed() : StyleColors::primaryMediumFixed());
    if (auto* l = textLabelIfPresent()) l->setTextColor(c);
    if (auto* l = detailTextLabelIfPresent()) l->setTextColor(c);
    titleLabel_->setTextColor(c);
    subtitleLabel_->setTextColor(c);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    ui::TableCell::setSelected(selected, animated);
    QColor c =
        selected ? kSelectedText
                 : toQColor(enabled_ ? StyleColors::primaryBrightFixed() : StyleColors::primaryMediumFixed());
    titleLabel_->setTextColor(c);
    subtitleLabel_->setTextColor(c);
}

std::string TableViewCell::reuseIdentifierOfClass() {
    return "orvella::TableViewCell";
}

TableViewCell* TableViewCell::cellFor(ui::TableView& table) {
    std::string id = reuseIdentifierOfClass();
    if (auto* reused = dynamic_cast<TableViewCell*>(table.dequeueReusableCell(id))) return reused;
    return new TableViewCell(ui::CellStyle::subtitle, id);
}

TableViewCell* TableViewCell::withText(const std::string& text, const std::optional<QImage>& image,
                                       const std::string& subText, ui::TableView& table) {
    TableViewCell* cell = cellFor(table);
    cell->mainStackView_->show();
    cell->titleLabel_->setText(text);
    cell->subtitleLabel_->setText(subText);
    cell->thumbnailImageView_->setImage(image.value_or(QImage()));
    cell->setEnabled(true);
    return cell;
}

TableViewCell* TableViewCell::withObject(const TableCellObject& object, ui::TableView& table) {
    std::string title = object.tableText();
    std::optional<QImage> image = object.bundleThumbnail();
    if (!image) image = object.categoryThumbnail();
    if (!image) image = object.snapshotImage(QSize(96, 96));
    std::string subtitle = object.tableSubtext();
    TableViewCell* cell = withText(title, image, subtitle, table);
    cell->setEnabled(object.tableEnabled());
    return cell;
}

ui::TableCell* checkmarkCell(ui::TableView& table, bool ticked) {
    ui::TableCell* cell = table.dequeueReusableCell("cell");
    if (!cell) cell = new ui::TableCell(ui::CellStyle::defaultStyle, "cell");
    QColor bright = toQColor(StyleColors::primaryBrightFixed());
    cell->contentView()->setBackgroundColor(std::nullopt);
    cell->textLabel()->setTextColor(bright);
    cell->setTintColor(bright);
    QFont f = toQFont(Font::system(18, ticked ? FontWeight::bold : FontWeight::regular));
    cell->textLabel()->setFont(f);
    if (ticked) {
        cell->setAccessoryType(ui::CellAccessory::checkmark);
        cell->setBackgroundColor(toQColor(StyleColors::primaryMediumFixed()));
    } else {
        cell->setAccessoryType(ui::CellAccessory::none);
        cell->setBackgroundColor(std::nullopt);
    }
    return cell;
}

void useOrvellaStyle(ui::TableView& table) {
    table.setBackgroundView(backgroundImageView());
    table.setBackgroundColor(QColor(Qt::black));
    table.setSeparatorStyle(ui::TableView::SeparatorStyle::none);
    table.setIndicatorStyle(ui::TableView::IndicatorStyle::white);
}

} // namespace orvella
