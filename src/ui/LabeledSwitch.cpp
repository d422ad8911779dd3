#include "ui/LabeledSwitch.h"

#include <QHBoxLayout>

#include "foundation/Localization.h"
#include "platform/Styles.h"
#include "ui/QtConversion.h"
#include "ui/kit/Label.h"
#include "ui/kit/Switch.h"

namespace orvella {

LabeledSwitch::LabeledSwitch(QWidget* parent)
    : View(parent), titleKey_(""), label_(new ui::Label(this)), switch__(new ui::Switch(this)) {}

LabeledSwitch::LabeledSwitch(std::optional<std::string> titleKey, bool isOn, QWidget* parent)
    : View(parent), titleKey_(std::move(titleKey)), label_(new ui::Label(this)),
      switch__(new ui::Switch(this)) {
    switch__->setOn(isOn);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(label_, 1);
    layout->addWidget(switch__, 0);
}

void LabeledSwitch::applyStyle() {
    label_->setTextColor(toQColor(currentStyle().brightest));
    label_->setFont(toQFont(Font::system(20)));
    switch__->setOnTintColor(toQColor(currentStyle().primaryBright));
}

void LabeledSwitch::localize() {
    label_->setText(localizedString(titleKey_));
}

void LabeledSwitch::switchTapped() {
    if (onChangeFunction) onChangeFunction(switch__->isOn());
}

} // namespace orvella
