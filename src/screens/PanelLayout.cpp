#include "screens/PanelLayout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

PanelLayout::PanelLayout() : view_(new ui::View), column_(new QVBoxLayout(view_)) {
    column_->setContentsMargins(12, 6, 12, 6);
    column_->setSpacing(4);
}

ui::Label* PanelLayout::addTitle(const std::string& captionKey) {
    auto* title = new ui::Label;
    title->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
    title->setFont(QFont("Helvetica", 16, QFont::Bold));
    column_->addWidget(title);
    captions_.emplace_back(title, captionKey);
    title->setText(localizedString(std::optional<std::string>(captionKey)));
    return title;
}

std::pair<QWidget*, ui::Label*> PanelLayout::addRow(const std::string& captionKey) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* caption = new ui::Label;
    caption->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
    caption->setFont(QFont("Helvetica", 12));
    auto* value = new ui::Label;
    value->setTextColor(QColor(Qt::lightGray));
    value->setFont(QFont("Helvetica", 14));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(true);
    line->addWidget(caption);
    line->addWidget(value, 1);
    column_->addWidget(row);
    captions_.emplace_back(caption, captionKey);
    caption->setText(localizedString(std::optional<std::string>(captionKey)));
    return {row, value};
}

void PanelLayout::removeRow(QWidget* row) {
    // Hidden rows take no room in the column; the row and its labels stay valid.
    if (row) row->hide();
}

void PanelLayout::localize() {
    for (auto& [label, key] : captions_)
        if (label) label->setText(localizedString(std::optional<std::string>(key)));
}

} // namespace orvella
