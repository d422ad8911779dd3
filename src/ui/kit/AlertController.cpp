#include "ui/kit/AlertController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "ui/kit/Appearance.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/TextField.h"
#include "ui/kit/View.h"

namespace orvella::ui {

AlertAction::AlertAction(std::string title, Style style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message)
    : title_(std::move(title)), message_(std::move(message)) {}

void AlertController::addTextField(std::function<void(TextField&)> configure) {
    fieldConfigurations_.push_back(std::move(configure));
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
}

void AlertController::loadView() {
    auto* dim = new View();
    dim->setBackgroundColor(QColor(0, 0, 0, 100));
    auto* outer = new QVBoxLayout(dim);
    auto* box = new View(dim);
    box->setBackgroundColor(QColor(40, 40, 44, 240));
    Layer layer = layerOf(box);
    layer.cornerRadius = 14;
    setLayer(box, layer);
    box->setFixedWidth(300);
    outer->addWidget(box, 0, Qt::AlignCenter);

    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(16, 18, 16, 10);
    v->setSpacing(6);
    if (title_) {
        auto* t = new Label(box);
        t->setText(*title_);
        t->setTextColor(Qt::white);
        t->setAlignment(Qt::AlignCenter);
        t->setWordWrap(true);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        v->addWidget(t);
    }
    if (message_) {
        auto* m = new Label(box);
        m->setText(*message_);
        m->setTextColor(Qt::white);
        m->setAlignment(Qt::AlignCenter);
        m->setWordWrap(true);
        v->addWidget(m);
    }
    fields_.clear();
    for (const auto& configure : fieldConfigurations_) {
        auto* field = new TextField(box);
        field->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                     "border-radius: 6px; padding: 4px; }")
                                 .arg(shownColor(QColor(0x1c, 0x1c, 0x1e)).name(),
                                      shownColor(Qt::white).name(),
                                      shownColor(QColor(0x3a, 0x3a, 0x3c)).name()));
        if (configure) configure(*field);
        v->addWidget(field);
        fields_.push_back(field);
    }
    // Two actions sit side by side, more are stacked; the cancel action comes last.
    QBoxLayout* row = actions_.size() == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout())
                                           : static_cast<QBoxLayout*>(new QVBoxLayout());
    v->addLayout(row);
    buttons_.assign(actions_.size(), nullptr);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style() != AlertAction::Style::cancel) order.push_back(i);
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style() == AlertAction::Style::cancel) order.push_back(i);
    for (std::size_t i : order) {
        auto* b = new Button(box);
        b->setTitle(actions_[i].title());
        // A destructive action in the system's red; the others in the system's blue of higher contrast
        // on dark backgrounds: the kit's tint is too dark a blue to read well on the alert's dark box,
        // above all under the mouse, where the tint's veil lightens the box. Their ring and veil keep the
        // kit's tint. In night vision every title is the palette's brightest red, as the kit's tint is.
        const bool destructive = actions_[i].style() == AlertAction::Style::destructive;
        b->setTitleColor(destructive ? QColor(255, 69, 58) : QColor(64, 156, 255));
        b->setTintColor(destructive ? QColor(255, 69, 58) : systemTint());
        b->setNightVisionTitleColor(&AppStyle::brightest);
        // The button Enter presses stands out.
        if (i == preferredAction()) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        }
        b->addAction(ControlEvent::touchUpInside, [this, i] { choose(i); });
        row->addWidget(b);
        buttons_[i] = b;
    }
    setView(dim);
}

std::optional<std::size_t> AlertController::preferredAction() const {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style() == AlertAction::Style::defaultStyle) return i;
    return cancelAction();
}

std::optional<std::size_t> AlertController::cancelAction() const {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style() == AlertAction::Style::cancel) return i;
    // A plain action that says "Cancel" cancels too (Esc is the desktop's way to press it).
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i].style() == AlertAction::Style::defaultStyle &&
            actions_[i].title() == localizedString("Cancel"))
            return i;
    if (actions_.size() == 1) return 0;
    return std::nullopt;
}

bool AlertController::performCancel() {
    auto index = cancelAction();
    if (!index) return true; // the alert stays until one of its actions is chosen
    choose(*index);
    return true;
}

bool AlertController::performDefaultAction() {
    if (QWidget* focus = QApplication::focusWidget())
        for (std::size_t i = 0; i < buttons_.size(); ++i)
            if (buttons_[i] && buttons_[i] == focus) {
                choose(i);
                return true;
            }
    auto index = preferredAction();
    if (!index) return true;
    choose(*index);
    return true;
}

void AlertController::choose(std::size_t index) {
    if (index >= actions_.size()) return;
    // The alert may go away with its presenter; keep it and the action until the handler has run.
    auto self = shared_from_this();
    AlertAction action = actions_[index];
    dismissAnimated(true);
    if (action.handler()) action.handler()(action);
}

} // namespace orvella::ui
