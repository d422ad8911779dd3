#include "ui/DatePickerViewController.h"

#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "platform/DispatchQueue.h"
#include "platform/Styles.h"
#include "ui/Button.h"
#include "ui/QtConversion.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/DatePicker.h"
#include "ui/kit/DateTimeField.h"
#include "ui/kit/View.h"

namespace orvella {

DatePickerViewController::DatePickerViewController(Date d, Completion c)
    : date(d), completion(std::move(c)) {}

void DatePickerViewController::loadView() {
    auto* root = new ui::View();
    addBackground(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 20, 20, 20);
    datePicker_ = new ui::DatePicker(root);
    datePicker_->setTextColor(toQColor(StyleColors::primaryBrightFixed()));
    datePicker_->setFieldColor(toQColor(StyleColors::primaryDarkFixed()));
    auto* done = new Button(root);
    done->setTitle(localizedString("Done"));
    doneButton_ = done;
    layout->addStretch(1);
    layout->addWidget(datePicker_);
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    datePicker_->addAction(ui::ControlEvent::valueChanged, [this] { dateChanged(*datePicker_); });
    done->addAction(ui::ControlEvent::touchUpInside, [this] { doneTapped(); });
    done->setIsDefault(true); // Enter takes the date
    setView(root);
}

void DatePickerViewController::viewDidLoad() {
    // The screen is made with a date; the picker starts on it.
    if (date) datePicker_->setDate(*date);
}

void DatePickerViewController::dateChanged(ui::DatePicker& picker) {
    date = picker.date();
}

void DatePickerViewController::doneTapped() {
    // Typing not taken yet is taken now; a date the field refuses keeps the screen open with its note,
    // so that the date handed back is never the one shown before as if it were the one typed.
    if (datePicker_) {
        ui::DateTimeField* field = datePicker_->editor();
        if (!field->commit() && field->refusalMessage()) return;
    }
    auto self = std::static_pointer_cast<DatePickerViewController>(shared_from_this());
    mainQueue().async([self] {
        if (self->completion) self->completion(*self);
    });
    dismissAnimated(true);
}

} // namespace orvella
