#pragma once
// The main screen's open menu (settings, catalogue) as the notification screens see it: the main screen
// registers itself as the host; dismissDisplayedMenu closes the menu when one is open.

#include <memory>

namespace orvella {

class DisplayedMenuHost {
public:
    virtual ~DisplayedMenuHost() = default;
    virtual bool hasDisplayedMenu() const = 0;
    // Hides the menu and forgets it (shows no menu).
    virtual void hideDisplayedMenu() = 0;

    // The main screen; nothing before it exists.
    static std::shared_ptr<DisplayedMenuHost> shared();
    static void setShared(std::weak_ptr<DisplayedMenuHost> host);
};

// Closes the main screen's open menu; does nothing when none is open or there is no main screen.
void dismissDisplayedMenu();

} // namespace orvella
