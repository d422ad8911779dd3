/*
 * Hosts one root screen in a dark-palette window and routes unclaimed desktop keys to screens.
 * setRootViewController swaps roots and, while the window is visible, runs disappear and appear
 * hooks around the swap. showEvent and hideEvent run the same hooks for the current root.
 * keyPressEvent asks the top presented screen, or else the root, and then falls back to the list
 * that keyboardList finds.
 */
#include "ui/kit/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "ui/kit/Appearance.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/TableView.h"

namespace orvella::ui {

namespace {
bool isShownWithin(const QWidget* w, const QWidget* scope) {
    // isVisible is false for a widget whose ancestors are hidden, so a widget on a hidden page
    // does not count.
    return w->isVisible() && (w == scope || scope->isAncestorOf(w));
}

// The first visible list at or under the widget.
TableView* visibleListUnder(QWidget* w) {
    if (auto* table = dynamic_cast<TableView*>(w); table && table->isVisible()) return table;
    // (findChildren matches by meta-object, which TableView does not have of its own: cast each widget.)
    for (auto* child : w->findChildren<QWidget*>())
        if (auto* table = dynamic_cast<TableView*>(child); table && table->isVisible()) return table;
    return nullptr;
}
} // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
    // The window's background is the palette's Window colour; presented screens and navigation stacks
    // fill themselves with it too.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    // Text that no screen colours itself stays readable on the dark background.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(220, 220, 230));
    // Fields are dark too, so that their light text reads.
    p.setColor(QPalette::Base, QColor(28, 28, 30));
    p.setColor(QPalette::AlternateBase, QColor(36, 36, 40));
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 150));
    setPalette(p);
    followStyle();
    showFocusRings();

    // The platform's sequences, with the usual desktop keys where a platform has none (one shortcut per
    // action: two shortcuts on one key would both be ambiguous and neither would fire).
    auto shortcut = [this](QKeySequence::StandardKey standard, QKeySequence usual,
                           std::function<void()> act) {
        // A platform may bind no keys to a standard action; the usual key is added only when it is
        // absent, and every key goes on one QShortcut so that no two shortcuts share a key.
        QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
        if (!keys.contains(usual)) keys.append(usual);
        auto* s = new QShortcut(this);
        s->setKeys(keys);
        connect(s, &QShortcut::activated, this, std::move(act));
    };
    shortcut(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    shortcut(QKeySequence::Find, QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        // Find does nothing while a screen is presented, so search does not open beneath an alert
        // or modal.
        if (onFind && !ViewController::topPresentedViewController(this)) onFind();
    });
    shortcut(QKeySequence::FullScreen, QKeySequence(Qt::Key_F11), [this] { toggleFullScreen(); });
}

void Window::toggleFullScreen() {
    // XOR flips only the full-screen flag and keeps the other window-state flags as they were.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

TableView* Window::keyboardList() const {
    QWidget* scope = const_cast<Window*>(this);
    // The search stays within the top presented screen's view, so lists beneath a modal are never
    // reached.
    if (ViewController* top = ViewController::topPresentedViewController(this)) scope = top->view();
    QWidget* focus = QApplication::focusWidget();
    // When the application's focus is in another window, or nowhere, this window's last focused
    // child is used.
    if (!focus || focus->window() != this) focus = focusWidget();
    if (focus && isShownWithin(focus, scope) && focus != scope) {
        // Ancestors are searched nearest first, up to the scope. For example, with focus in a
        // field on a page that holds a list, the field has no list but its page does, so that list
        // is returned; if no ancestor holds one, no list is used.
        for (QWidget* w = focus; w && w != scope; w = w->parentWidget())
            if (TableView* table = visibleListUnder(w)) return table;
        return nullptr;
    }
    // With no usable focus (none, hidden, outside the scope, or the scope itself), the first
    // visible list anywhere in the scope is used.
    return visibleListUnder(scope);
}

void Window::keyPressEvent(QKeyEvent* event) {
    // Any modifier other than the keypad one passes the key on, so Ctrl+Up or Shift+Enter are not
    // handled here.
    if (event->modifiers() & ~Qt::KeypadModifier) return QWidget::keyPressEvent(event);
    ViewController* top = ViewController::topPresentedViewController(this);
    ViewController* screen = top ? top : root_.get();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (screen && screen->performCancel()) return event->accept();
        // When a presented screen's cancel does nothing, Esc closes the presentation itself; the
        // root screen has no such fallback.
        if (top) {
            top->dismissAnimated(true);
            return event->accept();
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (screen && screen->performDefaultAction()) return event->accept();
        // The highlighted row opens only after the screen has declined its default action.
        if (TableView* list = keyboardList(); list && list->openHighlightedRow()) return event->accept();
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up moves the highlight by -1 and Down by +1; the key passes on when the list does not
        // move.
        if (TableView* list = keyboardList();
            list && list->moveHighlight(event->key() == Qt::Key_Up ? -1 : 1))
            return event->accept();
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

Window::~Window() {
    // Detaching the root's view keeps it from being deleted along with the window's children.
    if (root_ && root_->isViewLoaded()) root_->view()->setParent(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    // Hooks run only when the window is visible; a hidden window leaves them to showEvent.
    bool live = isVisible();
    auto old = std::move(root_);
    root_ = std::move(root);
    // Both will-hooks run before the views swap and both did-hooks after, so viewWillDisappear
    // still finds the old view in place.
    if (old && live) old->beginAppearanceTransition(false, false);
    if (root_ && live) root_->beginAppearanceTransition(true, false);
    if (old && old->isViewLoaded()) {
        // The old view is hidden and detached rather than deleted, so the old screen can be shown
        // again.
        old->view()->hide();
        old->view()->setParent(nullptr);
    }
    if (root_) {
        // view() loads the view if needed; lower puts it beneath every other child of the window.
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
    // The isAppeared check stops a root that setRootViewController already brought in from
    // receiving a second appear.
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
    // An unloaded view is not loaded just to resize it.
    if (root_ && root_->isViewLoaded()) root_->view()->setGeometry(rect());
}

} // namespace orvella::ui
