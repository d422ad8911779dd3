#pragma once
// The base of the settings screens that show a fixed arrangement of controls (switches, sliders, labels,
// segmented controls): the arrangement scrolls vertically under the shared background, the screen has a
// close button, and its texts are written again whenever the interface language changes.
//
// A subclass builds its controls in makeContentView(), writes its texts in localize() and sets its
// controls from the state they edit in update(), which it calls itself from viewWillAppear.

#include <memory>

#include "platform/NotificationCenter.h"
#include "ui/kit/ViewController.h"

class QScrollArea;
class QVBoxLayout;

namespace orvella {

namespace ui {
class View;
}

class SettingsSubScreenViewController : public ui::ViewController {
public:
    SettingsSubScreenViewController();
    ~SettingsSubScreenViewController() override;

    // The scrolling area and the arrangement inside it; nothing until the view has loaded.
    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* contentView() const { return contentView_; }

    // Sets the title and every text of the screen (once the view has loaded, and on every
    // "TranslateLanguageChanged"). Nothing in the base.
    virtual void localize() {}
    // Sets every control from the state it edits. Nothing in the base, which never calls it.
    virtual void update() {}

protected:
    // The screen's arrangement of controls, made once while the view loads. The base gives an empty
    // column (see makeColumn).
    virtual QWidget* makeContentView();
    // A plain view with a vertical layout whose margins and spacing suit a settings page; the
    // arrangement goes at the top and spare height below it.
    static ui::View* makeColumn(QVBoxLayout** layout);

    // Puts the content into a scrolling area filling a new view under the shared background; the content
    // is as wide as the screen and scrolls vertically only. Run once while the view loads.
    void embedInScrollView();

    void loadView() override;
    // Language observer, close button, then localize().
    void viewDidLoad() override;

private:
    QScrollArea* scrollView_ = nullptr;
    QWidget* contentView_ = nullptr;
    ObserverToken languageObserver_;
};

} // namespace orvella
