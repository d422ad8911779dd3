#pragma once
// The application's window: shows one root screen filling it.

#include <memory>

#include <QWidget>

#include "ui/kit/ViewController.h"

namespace orvella::ui {

class Window : public QWidget {
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    void setRootViewController(std::shared_ptr<ViewController> root);
    ViewController* rootViewController() const { return root_.get(); }
    // Shows the window; the root screen appears.
    void makeKeyAndVisible();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<ViewController> root_;
};

} // namespace orvella::ui
