#pragma once
// The application's window: shows one root screen filling it, and gives every screen the desktop's keys.
//
// Keys that no widget took (the focused widget and its parents ignored them) end here:
// - Esc: the cancel or back action of the screen presented on top (an alert's cancel button, a step back
//   in a presented navigation stack, else closing the presentation), or of the root screen when nothing
//   is presented (ViewController::performCancel);
// - Enter: the default action of that screen (an alert's default button), else opening the highlighted
//   row of the list on the page the focus is in;
// - Up and Down: moving the highlight through the rows of that list.
// Shortcuts of the window, whichever widget has the focus: the platform's Quit sequence (Ctrl+Q) closes
// the window, which is the application's orderly way out; Find (Ctrl+F) calls `onFind` while nothing is
// presented; Full Screen (and F11) switches between full screen and the window.
// Every control of the window shows a ring while the keyboard moves the focus (FocusRing).

#include <functional>
#include <memory>

#include <QWidget>

#include "ui/kit/ViewController.h"

namespace orvella::ui {

class TableView;

class Window : public QWidget {
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    void setRootViewController(std::shared_ptr<ViewController> root);
    ViewController* rootViewController() const { return root_.get(); }
    // Shows the window; the root screen appears.
    void makeKeyAndVisible();

    // What Find does (the application opens its search); nothing when unset.
    std::function<void()> onFind;
    void toggleFullScreen();

    // The list that Up, Down and Enter move through: the visible list nearest the focused widget (the
    // focus inside it, or a list on the same page), within the top presented screen when one is shown.
    TableView* keyboardList() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<ViewController> root_;
};

} // namespace orvella::ui
