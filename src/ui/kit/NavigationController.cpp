#include "ui/kit/NavigationController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

namespace orvella::ui {

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) pushViewController(std::move(root), false);
}

NavigationController::~NavigationController() {
    // The screens own their views: take them out of the stack before it goes. A screen that outlives
    // the stack (a shared catalogue root) no longer reaches it: a later title change would refresh a
    // bar that is gone.
    for (auto& c : children()) {
        if (stack_ && c->isViewLoaded()) {
            stack_->removeWidget(c->view());
            c->view()->setParent(nullptr);
        }
        c->navigationItem().setOnChange({});
    }
}

void NavigationController::loadView() {
    auto* root = new View();
    // Opaque: a page never shows what lies beneath the stack, and a page that repaints (a new value, a
    // new size) is painted over the window's background, never over its own old pixels.
    root->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new View(root);
    bar_->setFixedHeight(44);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(8, 0, 8, 0);
    back_ = new Button(bar_);
    back_->addAction(ControlEvent::touchUpInside, [this] { popViewController(true); });
    title_ = new Label(bar_);
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    title_->setFont(f);
    rightBox_ = new QHBoxLayout();
    rightBox_->setSpacing(4);
    barLayout->addWidget(back_, 1, Qt::AlignLeft);
    barLayout->addWidget(title_, 2);
    barLayout->addLayout(rightBox_, 1);
    layout->addWidget(bar_);

    stack_ = new QStackedWidget(root);
    layout->addWidget(stack_, 1);
    setView(root);

    for (auto& c : children()) {
        setWheelSteps(c->view());
        stack_->addWidget(c->view());
    }
    if (auto* top = topViewController()) stack_->setCurrentWidget(top->view());
    bar_->setVisible(!barHidden_);
    setBarTextColor(barText_);
    refreshBar();
}

ViewController* NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back().get();
}

std::vector<ViewController*> NavigationController::childrenShownWithView() const {
    if (auto* top = topViewController()) return {top};
    return {};
}

void NavigationController::show(ViewController* from, ViewController* to, bool animated,
                                const std::vector<std::shared_ptr<ViewController>>& removed) {
    bool live = isAppeared();
    // The keyboard follows the page when it was on the page going away, or nowhere.
    bool moveFocus = false;
    if (stack_) {
        QWidget* focus = QApplication::focusWidget();
        moveFocus = stack_->isVisible() && (!focus || focus->window() != stack_->window() ||
                                            stack_->isAncestorOf(focus) || !focus->isVisible());
    }
    if (live && from) from->beginAppearanceTransition(false, animated);
    if (live && to) to->beginAppearanceTransition(true, animated);
    if (stack_) {
        // Off the page going away first: the stack would hand the focus to the next page's first field
        // (a search field that begins a search when it gets the focus); focusPage chooses below.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != stack_->window()) focus = stack_->window()->focusWidget();
        if (moveFocus && focus && stack_->isAncestorOf(focus)) view()->setFocus(Qt::OtherFocusReason);
        if (to) {
            QWidget* v = to->view();
            setWheelSteps(v);
            if (stack_->indexOf(v) < 0) stack_->addWidget(v);
            stack_->setCurrentWidget(v);
        }
        for (auto& r : removed)
            if (r->isViewLoaded()) {
                stack_->removeWidget(r->view());
                r->view()->setParent(nullptr);
            }
    }
    if (live && from) from->endAppearanceTransition();
    if (live && to) to->endAppearanceTransition();
    refreshBar();
    if (moveFocus && to && to->isViewLoaded()) focusPage(to->view());
}

void NavigationController::focusTopPage() {
    if (auto* top = topViewController(); top && top->isViewLoaded()) focusPage(top->view());
}

void NavigationController::focusPage(QWidget* page) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != page->window()) focus = page->window()->focusWidget();
    if (focus && page->isAncestorOf(focus)) return;
    // Its list, so that the arrows move through the rows.
    for (auto* child : page->findChildren<QWidget*>())
        if (auto* table = dynamic_cast<TableView*>(child); table && table->isVisible()) {
            table->setFocus(Qt::OtherFocusReason);
            return;
        }
    // Else its first control that is not a text field (a field would begin editing, as a search field
    // begins its search), else the page itself.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
            !w->focusProxy() && !qobject_cast<QLineEdit*>(w)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> screen, bool animated) {
    if (!screen) return;
    ViewController* from = topViewController();
    ViewController* to = screen.get();
    addChild(screen);
    to->navigationItem().setOnChange([this] { refreshBar(); });
    show(from, to, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (children().size() <= 1) return nullptr;
    auto top = children().back();
    ViewController* below = children()[children().size() - 2].get();
    top->navigationItem().setOnChange({});
    top->removeFromParent();
    show(top.get(), below, animated, {top});
    return top;
}

void NavigationController::popToRootViewController(bool animated) {
    if (children().size() <= 1) return;
    std::vector<std::shared_ptr<ViewController>> removed(children().begin() + 1, children().end());
    auto top = removed.back();
    for (auto& r : removed) {
        r->navigationItem().setOnChange({});
        r->removeFromParent();
    }
    show(top.get(), children().front().get(), animated, removed);
}

bool NavigationController::performCancel() {
    if (auto* top = topViewController(); top && top->isAppeared() && top->performCancel()) return true;
    return popViewController(true) != nullptr;
}

void NavigationController::setNavigationBarHidden(bool hidden) {
    barHidden_ = hidden;
    if (bar_) bar_->setVisible(!hidden);
}

void NavigationController::setBarTintColor(const std::optional<QColor>& color) {
    view();
    bar_->setBackgroundColor(color);
}

void NavigationController::setBarTextColor(const QColor& color) {
    barText_ = color;
    if (!bar_) return;
    back_->setTintColor(color);
    back_->setTitleColor(color);
    title_->setTextColor(color);
    for (auto* b : rightButtons_) {
        b->setTintColor(color);
        b->setTitleColor(color);
    }
}

View* NavigationController::navigationBar() {
    view();
    return bar_;
}

Button* NavigationController::backButton() {
    view();
    return back_;
}

Label* NavigationController::titleLabel() {
    view();
    return title_;
}

void NavigationController::refreshBar() {
    if (!bar_) return;
    auto* top = topViewController();
    std::string title;
    if (top) title = top->navigationItem().title().value_or(top->title());
    title_->setText(title);
    if (children().size() > 1) {
        const auto& below = *children()[children().size() - 2];
        std::string backTitle = below.navigationItem().title().value_or(below.title());
        back_->setTitle("\u2039 " + (backTitle.empty() ? std::string("Back") : backTitle));
        back_->setToolTip(QStringLiteral("Back (Esc)"));
        back_->setVisible(true);
    } else {
        back_->setVisible(false);
    }
    for (auto* b : rightButtons_)
        b->deleteLater();
    for (auto* b : rightButtons_)
        b->hide();
    rightButtons_.clear();
    while (rightBox_->count() > 0)
        delete rightBox_->takeAt(0);
    rightBox_->addStretch(1);
    if (!top) return;
    for (auto& item : top->navigationItem().rightBarButtonItems()) {
        auto* b = new Button(bar_);
        if (!item->image().isNull())
            b->setImage(item->image().scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        b->setTitle(item->title());
        if (!item->accessibilityLabel().empty()) b->setAccessibilityLabel(item->accessibilityLabel());
        if (item->style() == BarButtonItem::Style::done) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        }
        b->setTintColor(barText_);
        b->setTitleColor(barText_);
        std::weak_ptr<BarButtonItem> weak = item;
        b->addAction(ControlEvent::touchUpInside, [weak] {
            if (auto i = weak.lock()) i->trigger();
        });
        rightBox_->addWidget(b);
        rightButtons_.push_back(b);
    }
}

} // namespace orvella::ui
