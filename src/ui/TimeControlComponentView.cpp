#include "ui/TimeControlComponentView.h"

#include "foundation/Fatal.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Label.h"

namespace orvella {

TimeControlComponentView::TimeControlComponentView(QWidget* parent) : View(parent) {}

void TimeControlComponentView::setSelected(bool selected) {
    selected_ = selected;
    applyStyle();
}

void TimeControlComponentView::applyStyle() {
    if (!label_) fatal("TimeControlComponentView needs its label before it is styled");
    AppStyle style = currentStyle();
    setBackgroundColor(selected_ ? std::optional<QColor>(toQColor(style.primaryBright)) : std::nullopt);
    label_->setTextColor(toQColor(selected_ ? style.neutralDarkest : style.primaryBright));
}

} // namespace orvella
