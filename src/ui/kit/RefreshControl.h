#pragma once
// Asks a list to fetch its data again: a button (the desktop's stand-in for pulling a list down) and the
// F5 key anywhere in the window that holds it. While refreshing, the button turns into a turning wheel
// and further requests are ignored until endRefreshing.

#include <functional>

#include <QColor>

#include "ui/kit/View.h"

class QShortcut;

namespace orvella::ui {

class ActivityIndicator;
class Button;

class RefreshControl : public View {
public:
    explicit RefreshControl(QWidget* parent = nullptr);

    // Called when the user asks for a refresh (the button or F5), with the control already refreshing.
    std::function<void()> onRefresh;

    // What the button and F5 do: starts refreshing and calls onRefresh, unless a refresh is running.
    void userRequestedRefresh();
    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return refreshing_; }
    void setTintColor(const QColor& color);

    Button* button() const { return button_; }
    ActivityIndicator* indicator() const { return indicator_; }

private:
    Button* button_;
    ActivityIndicator* indicator_;
    QShortcut* shortcut_;
    bool refreshing_ = false;
};

} // namespace orvella::ui
