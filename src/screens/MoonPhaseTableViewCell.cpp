#include "screens/MoonPhaseTableViewCell.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"

namespace orvella {

MoonPhaseTableViewCell::MoonPhaseTableViewCell()
    : ui::TableCell(ui::CellStyle::defaultStyle, std::string(kReuseIdentifier)) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(12);
    phaseImageView = new ui::ImageView(QImage(), contentView());
    phaseImageView->setFixedSize(60, 60);
    row->addWidget(phaseImageView);
    phaseNameLabel = new ui::Label(contentView());
    phaseNameLabel->setTextColor(QColor(255, 255, 255));
    row->addWidget(phaseNameLabel, 1);
    auto* when = new QVBoxLayout();
    phaseDateLabel = new ui::Label(contentView());
    phaseTimeLabel = new ui::Label(contentView());
    for (auto* label : {phaseDateLabel, phaseTimeLabel}) {
        label->setTextColor(QColor(211, 211, 211));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        when->addWidget(label);
    }
    row->addLayout(when);
    contentLayout()->addLayout(row);
}

MoonPhaseTableViewCell* MoonPhaseTableViewCell::cellFor(ui::TableView& tableView) {
    if (auto* cell = dynamic_cast<MoonPhaseTableViewCell*>(tableView.dequeueReusableCell(kReuseIdentifier)))
        return cell;
    return new MoonPhaseTableViewCell();
}

} // namespace orvella
