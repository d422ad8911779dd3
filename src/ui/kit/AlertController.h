#pragma once
// A modal alert: an optional title and message over the screen, and one button per action. Choosing an
// action closes the alert, then runs the action's handler.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/ViewController.h"

namespace orvella::ui {

class Button;
class TextField;

class AlertAction {
public:
    enum class Style { defaultStyle, cancel, destructive };
    using Handler = std::function<void(const AlertAction&)>;

    AlertAction(std::string title, Style style, Handler handler = {});
    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    Style style_;
    Handler handler_;
};

class AlertController : public ViewController {
public:
    AlertController(std::optional<std::string> title, std::optional<std::string> message);

    const std::optional<std::string>& alertTitle() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }

    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    // The button of each action, in the order the actions were added (empty before the view loads).
    const std::vector<Button*>& actionButtons() const { return buttons_; }

    // A one-line text field under the message; the closure configures it when the view is made.
    void addTextField(std::function<void(TextField&)> configure = {});
    // The fields, in the order they were added (empty before the view loads).
    const std::vector<TextField*>& textFields() const { return fields_; }

    // What tapping the action's button does: closes the alert, then runs the handler.
    void choose(std::size_t index);

    // The action Enter chooses: the first of the default style, else the cancel action (never a
    // destructive one). Nothing when there is none.
    std::optional<std::size_t> preferredAction() const;
    // The cancel action, which Esc chooses: the one of the cancel style, else a plain one titled
    // "Cancel"; an alert with one action only closes through it.
    std::optional<std::size_t> cancelAction() const;

    // Esc chooses the cancel action; Enter the action of the focused button, else the preferred one.
    bool performCancel() override;
    bool performDefaultAction() override;
    // The screen beneath shows through the dimmed backdrop.
    bool isSeeThrough() const override { return true; }

protected:
    void loadView() override;

private:
    std::optional<std::string> title_, message_;
    std::vector<AlertAction> actions_;
    std::vector<Button*> buttons_;
    std::vector<std::function<void(TextField&)>> fieldConfigurations_;
    std::vector<TextField*> fields_;
};

} // namespace orvella::ui
