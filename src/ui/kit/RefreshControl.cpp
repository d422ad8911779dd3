#include "ui/kit/RefreshControl.h"

#include <QHBoxLayout>
#include <QShortcut>

#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/Button.h"

namespace orvella::ui {

RefreshControl::RefreshControl(QWidget* parent)
    : View(parent), button_(new Button(this)), indicator_(new ActivityIndicator(this)),
      shortcut_(new QShortcut(QKeySequence(Qt::Key_F5), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_);
    row->addWidget(indicator_);
    button_->setTitle("\u21bb");
    button_->setAccessibleName("Refresh");
    button_->setToolTip("Refresh (F5)");
    button_->setFixedSize(30, 30);
    button_->addAction(ControlEvent::touchUpInside, [this] { userRequestedRefresh(); });
    shortcut_->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut_, &QShortcut::activated, this, [this] { userRequestedRefresh(); });
}

void RefreshControl::userRequestedRefresh() {
    if (refreshing_) return;
    beginRefreshing();
    if (onRefresh) onRefresh();
}

void RefreshControl::beginRefreshing() {
    refreshing_ = true;
    button_->hide();
    indicator_->startAnimating();
}

void RefreshControl::endRefreshing() {
    refreshing_ = false;
    indicator_->stopAnimating();
    button_->show();
}

void RefreshControl::setTintColor(const QColor& color) {
    button_->setTitleColor(color);
    button_->setTintColor(color);
    indicator_->setColor(color);
}

} // namespace orvella::ui
