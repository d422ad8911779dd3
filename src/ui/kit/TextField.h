#pragma once
// A one-line text field. Gaining the focus sends editingDidBegin, every change the user makes
// editingChanged, losing the focus editingDidEnd. Return asks shouldReturn (when set) and, when it agrees,
// the field gives up the focus; either way the key goes on to its parents (the screen's default action,
// the highlighted row of a search).

#include <functional>
#include <string>

#include <QColor>
#include <QLineEdit>

#include "ui/kit/Control.h"

namespace orvella::ui {

class TextField : public QLineEdit, public Control {
public:
    using Control::addAction;

    explicit TextField(QWidget* parent = nullptr);

    void setText(const std::string& text);
    std::string text() const { return QLineEdit::text().toStdString(); }
    void setTextColor(const QColor& color);

    // True while the field has the focus.
    bool isEditing() const { return editing_; }
    // Takes the focus away (editingDidEnd follows).
    void resignFirstResponder();

    std::function<bool(TextField&)> shouldReturn;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool editing_ = false;
};

} // namespace orvella::ui
