#pragma once
// A stack of screens under a navigation bar that shows the top screen's title, a back button to the
// screen below and the top screen's right-hand buttons.

#include <memory>
#include <vector>

#include <QColor>

#include "ui/kit/Appearance.h"
#include "ui/kit/ViewController.h"

class QHBoxLayout;
class QStackedWidget;

namespace orvella::ui {

class Button;
class Label;
class View;

class NavigationController : public ViewController {
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    void pushViewController(std::shared_ptr<ViewController> screen, bool animated);
    // The screen taken off the top; nothing when only the root is left.
    std::shared_ptr<ViewController> popViewController(bool animated);
    void popToRootViewController(bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return children(); }
    ViewController* topViewController() const;

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const { return barHidden_; }
    void setBarTintColor(const std::optional<QColor>& color);
    void setBarTextColor(const QColor& color);

    // The bar's parts (for styling and tests).
    View* navigationBar();
    Button* backButton();
    Label* titleLabel();
    const std::vector<Button*>& rightButtons() const { return rightButtons_; }

    // Re-reads the top screen's title and buttons.
    void refreshBar();

    // Esc: the top screen's own cancel action, else a step back (nothing at the root).
    bool performCancel() override;
    // Gives the top page the keyboard (its list, else the page itself) unless it has it already.
    void focusTopPage();

protected:
    void loadView() override;
    std::vector<ViewController*> childrenShownWithView() const override;

private:
    void show(ViewController* from, ViewController* to, bool animated,
              const std::vector<std::shared_ptr<ViewController>>& removed);
    // Gives the page shown the keyboard: its list, else the page itself.
    static void focusPage(QWidget* page);
    View* bar_ = nullptr;
    Button* back_ = nullptr;
    Label* title_ = nullptr;
    QHBoxLayout* rightBox_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::vector<Button*> rightButtons_;
    bool barHidden_ = false;
    QColor barText_ = systemTint();
};

} // namespace orvella::ui
