#include "ui/kit/ViewController.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>

#include "ui/kit/Button.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"
#include "ui/kit/Window.h"

namespace orvella::ui {

namespace {

// What a presentation adds to the presented view: it keeps the view covering the window it is shown
// over, knows its screen (for the window's keys) and remembers which widget had the keyboard focus
// before, to give it back when the screen closes.
class Presentation : public QObject {
public:
    Presentation(QWidget* view, QWidget* host, std::weak_ptr<ViewController> screen)
        : QObject(view), screen(std::move(screen)), view_(view), host_(host) {
        setObjectName(QStringLiteral("orvella-presentation"));
        host->installEventFilter(this);
        previousFocus = host->focusWidget();
    }
    ~Presentation() override {
        if (host_) host_->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && view_ && watched == view_->parentWidget())
            view_->setGeometry(view_->parentWidget()->rect());
        return false;
    }
    static Presentation* of(const QWidget* view) {
        return view->findChild<Presentation*>(QStringLiteral("orvella-presentation"),
                                              Qt::FindDirectChildrenOnly);
    }

    std::weak_ptr<ViewController> screen;
    QPointer<QWidget> previousFocus;

private:
    QPointer<QWidget> view_;
    QPointer<QWidget> host_;
};

// The view of the screen presented on top in the window: the last shown child that carries a
// presentation (a window's children are kept in stacking order).
QWidget* topPresentedView(const QWidget* window) {
    if (!window) return nullptr;
    const QObjectList& children = window->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* w = qobject_cast<QWidget*>(*it);
        if (w && !w->isHidden() && Presentation::of(w)) return w;
    }
    return nullptr;
}

// Gives the presented view the keyboard focus: its first text field, else the view itself. Nothing
// changes while the focus is already inside it.
void focusInto(QWidget* view) {
    QWidget* current = view->window()->focusWidget();
    if (current && current->isVisible() && (current == view || view->isAncestorOf(current))) return;
    for (auto* field : view->findChildren<QLineEdit*>())
        if (field->isVisibleTo(view) && field->isEnabled() && (field->focusPolicy() & Qt::TabFocus)) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    view->setFocus(Qt::OtherFocusReason);
}

// Nothing beneath a presented screen takes the keyboard: when the focus lands outside the top
// presentation of its window (Tab walking on, a widget beneath asking for it), it goes back in.
void keepFocusInPresentations() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        static bool moving = false;
        if (moving || !now) return;
        QWidget* top = topPresentedView(now->window());
        if (!top || now == top || top->isAncestorOf(now)) return;
        moving = true;
        focusInto(top);
        moving = false;
    });
}

} // namespace

void setWheelSteps(QWidget* root) {
    if (!root) return;
    QList<QAbstractScrollArea*> areas = root->findChildren<QAbstractScrollArea*>();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(root)) areas.prepend(area);
    for (auto* area : areas)
        area->verticalScrollBar()->setSingleStep(kScrollLinePixels);
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
    if (presented_) presented_->presenting_ = nullptr;
    for (auto& c : children_)
        c->parent_ = nullptr;
    // The view may be in the middle of handling an event (a button that closed this screen).
    if (view_) {
        view_->hide();
        view_->setParent(nullptr);
        view_->deleteLater();
    }
}

QWidget* ViewController::view() {
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        if (!view_) setView(new View());
        loading_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    setView(new View());
}

void ViewController::setView(QWidget* view) {
    if (view_ && view_ != view) delete view_.data();
    view_ = view;
}

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    titleChanged();
    if (auto* nav = dynamic_cast<NavigationController*>(parent_)) nav->refreshBar();
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    if (!child || child->parent_ == this) return;
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    ViewController* p = parent_;
    if (!p) return;
    auto keep = shared_from_this();
    auto& list = p->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; }),
               list.end());
    parent_ = nullptr;
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

void ViewController::present(std::shared_ptr<ViewController> screen, bool animated,
                             std::function<void()> completion) {
    if (!screen) return;
    if (presented_) {
        presented_->present(std::move(screen), animated, std::move(completion));
        return;
    }
    QWidget* host = view()->window();
    // A presenter whose view is not in a window (a screen that is not on screen) presents over the
    // application's window.
    if (host == view() && !host->isVisible())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != host && dynamic_cast<Window*>(w)) {
                host = w;
                break;
            }
    screen->presenting_ = this;
    presented_ = screen;
    QWidget* v = screen->view();
    if (Presentation* old = Presentation::of(v)) delete old;
    v->setParent(host);
    v->setGeometry(host->rect());
    new Presentation(v, host, screen);
    // Opaque: the screen beneath shows nowhere, and whatever the screen repaints is painted over its
    // background, never over an old frame of itself.
    setWheelSteps(v);
    if (!screen->isSeeThrough()) v->setAutoFillBackground(true);
    screen->beginAppearanceTransition(true, animated);
    v->raise();
    v->show();
    keepFocusInPresentations();
    focusInto(v);
    screen->endAppearanceTransition();
    if (completion) completion();
}

void ViewController::dismissAnimated(bool animated, std::function<void()> completion) {
    ViewController* presenter = nullptr;
    if (presented_) {
        presenter = this;
    } else {
        for (ViewController* x = this; x; x = x->parent_)
            if (x->presenting_) {
                presenter = x->presenting_;
                break;
            }
    }
    if (!presenter) return;
    auto screen = presenter->presented_;
    // Screens presented over the closing one close with it.
    if (screen->presented_) screen->dismissAnimated(false);
    screen->beginAppearanceTransition(false, animated);
    QPointer<QWidget> host;
    QPointer<QWidget> previousFocus;
    if (QWidget* v = screen->view_) {
        host = v->parentWidget();
        if (Presentation* presentation = Presentation::of(v)) {
            previousFocus = presentation->previousFocus;
            delete presentation;
        }
        v->hide();
        v->setParent(nullptr);
    }
    // The keyboard focus goes back to where it was before the screen came, or into the presentation now
    // on top.
    if (host) {
        QWidget* top = topPresentedView(host);
        if (previousFocus && previousFocus->isVisible() && (!top || top->isAncestorOf(previousFocus)))
            previousFocus->setFocus(Qt::OtherFocusReason);
        else if (top)
            focusInto(top);
    }
    screen->endAppearanceTransition();
    screen->presenting_ = nullptr;
    presenter->presented_.reset();
    if (completion) completion();
}

void ViewController::dismiss() {
    if (parent_) parent_->dismiss();
}

void ViewController::endEditing() {
    if (!view_) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == view_ || view_->isAncestorOf(focus))) focus->clearFocus();
}

bool ViewController::performCancel() {
    auto shown = childrenShownWithView();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->isAppeared() && (*it)->performCancel()) return true;
    return false;
}

bool ViewController::performDefaultAction() {
    auto shown = childrenShownWithView();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if ((*it)->isAppeared() && (*it)->performDefaultAction()) return true;
    if (!view_ || !view_->isVisible()) return false;
    // The focused button, else the page's default button.
    if (auto* focused = dynamic_cast<Button*>(QApplication::focusWidget());
        focused && focused->isEnabled() && view_->isAncestorOf(focused)) {
        focused->click();
        return true;
    }
    for (auto* child : view_->findChildren<QAbstractButton*>())
        if (auto* button = dynamic_cast<Button*>(child);
            button && button->isDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    return false;
}

ViewController* ViewController::topPresentedViewController(const QWidget* window) {
    QWidget* top = topPresentedView(window);
    if (!top) return nullptr;
    auto screen = Presentation::of(top)->screen.lock();
    return screen.get();
}

std::vector<ViewController*> ViewController::childrenShownWithView() const {
    std::vector<ViewController*> out;
    for (auto& c : children_)
        out.push_back(c.get());
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing == appeared_) return;
    appeared_ = appearing;
    transitionAppearing_ = appearing;
    transitionAnimated_ = animated;
    if (appearing) {
        view();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (auto* c : childrenShownWithView())
        c->beginAppearanceTransition(appearing, animated);
    pendingEnd_ = true;
}

void ViewController::endAppearanceTransition() {
    if (!pendingEnd_) return;
    pendingEnd_ = false;
    if (transitionAppearing_)
        viewDidAppear(transitionAnimated_);
    else
        viewDidDisappear(transitionAnimated_);
    for (auto* c : childrenShownWithView())
        c->endAppearanceTransition();
}

} // namespace orvella::ui
