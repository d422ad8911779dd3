#pragma once
// A screen: owns one view, made on first use, and hears when it appears and disappears. Screens hold
// their child screens and the screen they present; a child knows its parent, a presented screen its
// presenter.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "ui/kit/NavigationItem.h"

namespace orvella::ui {

class NavigationController;

// Pixels a scrolling area moves for one line (a wheel notch scrolls three): Qt takes a twentieth of the
// content's height when the content is set, a few pixels for content that grows later.
constexpr int kScrollLinePixels = 20;
// Gives every scrolling area in the view that step (screens are shown through this too).
void setWheelSteps(QWidget* root);

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The screen's view, loaded (loadView, then viewDidLoad) on first use.
    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }

    // Relations.
    ViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    // The nearest navigation controller among this screen's ancestors.
    NavigationController* navigationController() const;
    ViewController* presentingViewController() const { return presenting_; }
    ViewController* presentedViewController() const { return presented_.get(); }

    // Shows the screen modally over this screen's window. When this screen already presents one, the
    // new screen goes over that one.
    void present(std::shared_ptr<ViewController> screen, bool animated,
                 std::function<void()> completion = {});
    // Closes the screen that this one presents; when it presents none, closes this screen (or the
    // presented screen that holds it). Nothing happens when neither applies.
    void dismissAnimated(bool animated, std::function<void()> completion = {});

    // Climbs the parent chain: sends dismiss to the parent, nothing without one. The main screen ends the
    // chain by closing its open menu.
    virtual void dismiss();

    // Ends text editing in the view: the focused field loses the focus.
    void endEditing();

    // Esc: the screen's cancel or back action (an alert's cancel button, a step back in a navigation
    // stack, closing a menu). True when the screen acted; the default asks the children shown with the
    // view, the last first.
    virtual bool performCancel();
    // Enter: the screen's default action (an alert's default button). True when the screen acted. The
    // default asks the children shown with the view, the last first, then presses the focused button of
    // the view or, without one, its default button (Button::setIsDefault).
    virtual bool performDefaultAction();
    // A presented screen hides what lies beneath: its view is filled with the window's background colour
    // (its palette's Window role) unless the screen lets the screen beneath show through, as an alert's
    // dimmed backdrop does.
    virtual bool isSeeThrough() const { return false; }

    // The screen presented on top in the window (the last one presented that is still shown), or nothing.
    static ViewController* topPresentedViewController(const QWidget* window);

    // True between viewWillAppear and viewWillDisappear.
    bool isAppeared() const { return appeared_; }

    // Runs the appearance hooks of this screen and of the children shown with it.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // Makes the view; the default is an empty toolkit view. Overrides call setView.
    virtual void loadView();
    void setView(QWidget* view);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // The children whose appearance follows this screen's (all of them unless a container says otherwise).
    virtual std::vector<ViewController*> childrenShownWithView() const;
    // Called when the title changes.
    virtual void titleChanged() {}

    void setParent(ViewController* parent) { parent_ = parent; }

private:
    friend class NavigationController;
    std::string title_;
    NavigationItem navigationItem_;
    QPointer<QWidget> view_;
    bool loading_ = false;
    bool appeared_ = false;
    bool transitionAppearing_ = false;
    bool transitionAnimated_ = false;
    bool pendingEnd_ = false;
    ViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<ViewController>> children_;
    ViewController* presenting_ = nullptr;
    std::shared_ptr<ViewController> presented_;
};

} // namespace orvella::ui
