#pragma once
// The keyboard focus made visible, for every control of every window in one place: once the user moves
// the focus with the keyboard (Tab, Shift+Tab, a shortcut), the control that has it shows a ring just
// inside its edge (inside its border, when its layer has one), and keeps showing one wherever the focus
// goes next, until the mouse is used again. A click never shows a ring.

class QWidget;

namespace orvella::ui {

// Starts watching the focus (once per process; later calls do nothing). The window calls it.
void showFocusRings();

// A widget that is no control (the sky view that fills the window) can do without a ring.
void setShowsFocusRing(QWidget* widget, bool shows);

// The widget whose ring is shown now, or nothing.
QWidget* focusRingTarget();

} // namespace orvella::ui
