#include "ui/kit/ViewController.h"

#include <QApplication>
#include <QEvent>

#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

namespace orvella::ui {

namespace {
// Keeps a presented view covering the window it is shown over.
class FillParentFilter : public QObject {
public:
    FillParentFilter(QWidget* child, QWidget* host) : QObject(child), child_(child) {
        host->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && child_ && watched == child_->parentWidget())
            child_->setGeometry(child_->parentWidget()->rect());
        return false;
    }

private:
    QPointer<QWidget> child_;
};
} // namespace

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
    screen->presenting_ = this;
    presented_ = screen;
    QWidget* v = screen->view();
    v->setParent(host);
    v->setGeometry(host->rect());
    new FillParentFilter(v, host);
    screen->beginAppearanceTransition(true, animated);
    v->raise();
    v->show();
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
    if (QWidget* v = screen->view_) {
        v->hide();
        v->setParent(nullptr);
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
