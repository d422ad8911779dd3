#pragma once
// Helpers of the settings screen tests: running the appearance hooks, stepping the main queue, and
// grabbing a screen in the normal and the red palette.

#include <memory>
#include <string>

namespace orvella {
namespace ui {
class ViewController;
}

namespace test {

// Runs what is queued on the main queue and the Qt events.
void drainMain();
// Runs the screen's will-appear and did-appear hooks (as a pushed screen appears).
void appear(ui::ViewController& screen);
void disappear(ui::ViewController& screen);
// Sizes the screen, shows it, grabs it in both palettes as <name>-regular and <name>-redMode, hides it.
void grabInBothPalettes(const std::shared_ptr<ui::ViewController>& screen, const std::string& name,
                        int width = 380, int height = 700);

} // namespace test
} // namespace orvella
