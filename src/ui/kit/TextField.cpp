#include "ui/kit/TextField.h"

#include <QKeyEvent>

namespace orvella::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { sendActions(ControlEvent::editingChanged); });
}

void TextField::setText(const std::string& text) {
    QLineEdit::setText(QString::fromStdString(text));
}

void TextField::setTextColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TextField::resignFirstResponder() {
    if (hasFocus()) clearFocus();
    // Off screen the focus may never have arrived; the editing state still ends.
    if (editing_) {
        editing_ = false;
        sendActions(ControlEvent::editingDidEnd);
    }
}

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (editing_) return;
    editing_ = true;
    sendActions(ControlEvent::editingDidBegin);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!editing_) return;
    editing_ = false;
    sendActions(ControlEvent::editingDidEnd);
}

void TextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!shouldReturn || shouldReturn(*this)) resignFirstResponder();
        // The key goes on to the screen: an alert's default button, the highlighted row of a search.
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace orvella::ui
