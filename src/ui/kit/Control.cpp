#include "ui/kit/Control.h"

namespace orvella::ui {

void Control::addAction(ControlEvent event, Action action) {
    actions_[event].push_back(std::move(action));
}

void Control::removeActions(ControlEvent event) {
    actions_.erase(event);
}

void Control::sendActions(ControlEvent event) {
    auto it = actions_.find(event);
    if (it == actions_.end()) return;
    // An action may register further actions; run the ones present now.
    std::vector<Action> actions = it->second;
    for (auto& a : actions)
        if (a) a();
}

} // namespace orvella::ui
