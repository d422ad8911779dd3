#include "ui/kit/SearchBar.h"

#include <QHBoxLayout>

#include "foundation/Localization.h"
#include "ui/kit/Button.h"
#include "ui/kit/TextField.h"

namespace orvella::ui {

SearchBar::SearchBar(QWidget* parent) : View(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);
    field_ = new TextField(this);
    field_->setClearButtonEnabled(true);
    cancel_ = new Button(this);
    cancel_->setTitle(localizedString("Cancel"));
    layout->addWidget(field_, 1);
    layout->addWidget(cancel_);
    field_->addAction(ControlEvent::editingChanged, [this] {
        if (delegate_) delegate_->searchBarTextDidChange(*this, field_->text());
    });
    // The clear button changes the text without an edit event.
    QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty() && delegate_) delegate_->searchBarTextDidChange(*this, "");
    });
    field_->shouldReturn = [this](TextField&) {
        if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
        return false;
    };
    cancel_->addAction(ControlEvent::touchUpInside, [this] {
        if (delegate_) delegate_->searchBarCancelButtonClicked(*this);
    });
}

std::string SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(const std::string& text) {
    const QSignalBlocker blocker(field_);
    field_->setText(text);
}

void SearchBar::typeText(const std::string& text) {
    setText(text);
    if (delegate_) delegate_->searchBarTextDidChange(*this, text);
}

void SearchBar::setShowsCancelButton(bool shows) {
    cancel_->setVisible(shows);
}

void SearchBar::setTintColor(const QColor& color) {
    cancel_->setTintColor(color);
    cancel_->setTitleColor(color);
    QPalette p = field_->palette();
    p.setColor(QPalette::Highlight, color);
    field_->setPalette(p);
}

void SearchBar::setPlaceholder(const std::string& text) {
    field_->setPlaceholderText(QString::fromStdString(text));
}

void SearchBar::becomeFirstResponder() {
    field_->setFocus(Qt::OtherFocusReason);
}

void SearchBar::resignFirstResponder() {
    field_->resignFirstResponder();
}

} // namespace orvella::ui
