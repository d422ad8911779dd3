#pragma once
// Target-action for controls: closures registered per event kind, called when the control sends it.

#include <functional>
#include <map>
#include <vector>

namespace orvella::ui {

// Event kinds, numbered as the platform's event masks.
enum class ControlEvent : unsigned {
    touchUpInside = 1u << 6,
    valueChanged = 1u << 12,
    editingDidBegin = 1u << 16,
    editingChanged = 1u << 17,
    editingDidEnd = 1u << 18,
};

class Control {
public:
    using Action = std::function<void()>;
    virtual ~Control() = default;

    void addAction(ControlEvent event, Action action);
    void removeActions(ControlEvent event);
    // Calls every action registered for the event, in order of registration.
    void sendActions(ControlEvent event);

private:
    std::map<ControlEvent, std::vector<Action>> actions_;
};

} // namespace orvella::ui
