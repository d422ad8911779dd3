#pragma once
// A search field with a cancel button. Its delegate hears every change of the text, Return (the search
// button) and the cancel button.

#include <string>

#include <QColor>

#include "ui/kit/View.h"

namespace orvella::ui {

class Button;
class SearchBar;
class TextField;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View {
public:
    explicit SearchBar(QWidget* parent = nullptr);

    // Not owned.
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }

    std::string text() const;
    // Sets the text without telling the delegate.
    void setText(const std::string& text);
    // What a user's typing does: sets the text and tells the delegate.
    void typeText(const std::string& text);

    void setShowsCancelButton(bool shows);
    void setTintColor(const QColor& color);
    void setPlaceholder(const std::string& text);

    // Gives the field the keyboard focus / takes it away.
    void becomeFirstResponder();
    void resignFirstResponder();

    TextField* textField() const { return field_; }
    Button* cancelButton() const { return cancel_; }

private:
    SearchBarDelegate* delegate_ = nullptr;
    TextField* field_;
    Button* cancel_;
};

} // namespace orvella::ui
