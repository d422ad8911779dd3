#include "ui/kit/Window.h"

#include "ui/kit/Appearance.h"

namespace orvella::ui {

Window::Window(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    followStyle();
}

Window::~Window() {
    if (root_ && root_->isViewLoaded()) root_->view()->setParent(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    bool live = isVisible();
    auto old = std::move(root_);
    root_ = std::move(root);
    if (old && live) old->beginAppearanceTransition(false, false);
    if (root_ && live) root_->beginAppearanceTransition(true, false);
    if (old && old->isViewLoaded()) {
        old->view()->hide();
        old->view()->setParent(nullptr);
    }
    if (root_) {
        QWidget* v = root_->view();
        v->setParent(this);
        v->setGeometry(rect());
        v->lower();
        v->show();
    }
    if (old && live) old->endAppearanceTransition();
    if (root_ && live) root_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    show();
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (root_ && !root_->isAppeared()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (root_ && root_->isAppeared()) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (root_ && root_->isViewLoaded()) root_->view()->setGeometry(rect());
}

} // namespace orvella::ui
