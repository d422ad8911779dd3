#pragma once
// Small operations that every screen uses on widgets, screens and images: the dimmed background
// picture, layer properties (border, corners, shadow), a text dump of a widget tree, the close button and
// one-button alerts of screens, image scaling, and closures attached to controls.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QSizeF>

#include "foundation/Color.h"
#include "ui/kit/Control.h"

class QObject;
class QWidget;

namespace orvella {

namespace ui {
class ImageView;
class TableView;
class ViewController;
} // namespace ui

// ---- Views ----

// A new image view of "background.png": aspect fill, clipped, alpha 0.18, following its parent's size.
ui::ImageView* backgroundImageView();
// Black background with the background picture as the rearmost subview, filling the view.
void addBackground(QWidget* view);
// Fills the view with a new plain table and answers it.
ui::TableView* fillWithTable(QWidget* view);

// Writes the view's texts in the current language, walking the tree from the view: a themed label with a
// key shows its key's translation and a labelled switch its title key's; any other label the translation
// of the text it shows; a button is left as its screen titled it and not entered; every other view passes
// the walk to its subviews in order, and a stack view then once more to its arranged subviews.
void localizeView(QWidget* view);

// Layer properties. Reading the border colour gives nothing when none was set; setting nothing clears it.
std::optional<Color> borderColor(const QWidget* view);
void setBorderColor(QWidget* view, const std::optional<Color>& color);
double borderWidth(const QWidget* view);
void setBorderWidth(QWidget* view, double width);
double cornerRadius(const QWidget* view);
void setCornerRadius(QWidget* view, double radius);
float shadowOpacity(const QWidget* view);
void setShadowOpacity(QWidget* view, float opacity);
double shadowRadius(const QWidget* view);
void setShadowRadius(QWidget* view, double radius);
QSizeF shadowOffset(const QWidget* view);
void setShadowOffset(QWidget* view, QSizeF offset);
// The background colour of the layer (clear when none).
void setBackgroundColor(QWidget* view, const std::optional<Color>& color);

// The widget tree as text: one line per widget, its class name after `indentation` spaces, children
// indented two more.
std::string heirarchy(const QWidget* view);
std::string heirarchyWithIndentation(const QWidget* view, int indentation);
// The class name of an object as the runtime reports it ("orvella::ui::Label").
std::string runtimeClassName(const QObject* object);

// ---- Screens ----

// Adds the "close" button (done style) as the first right-hand button of the screen.
void addCloseButton(const std::shared_ptr<ui::ViewController>& controller);
// The close button's action: ends editing, then sends dismiss up the parent chain to the main screen; a
// screen whose chain ends in a presented screen (one presented on its own, or inside a presented
// navigation) closes that presentation.
void closeTapped(ui::ViewController& controller);

// An alert without title showing the message, with one "OK" action; choosing it closes the alert and
// queues the completion on the main queue.
void presentAlertWithMessage(ui::ViewController& controller, const std::string& message,
                             std::function<void()> completion = {});
// With an error: an alert titled "Error" with the error's text and one "OK" action, whose choice calls the
// completion directly. Without one: nothing at all.
void presentAlertFor(ui::ViewController& controller, const std::exception* error,
                     std::function<void()> completion = {});

// ---- Images ----

// The image stretched to exactly this size (both sides must be positive).
QImage scaledTo(const QImage& image, QSizeF size);
// The shared "wikipedia" image, loaded on first use.
const QImage& wikipediaImage();

// ---- Controls and objects ----

class ClosureWrapper {
public:
    explicit ClosureWrapper(std::function<void()> closure) : closure(std::move(closure)) {}
    void doClosure() {
        if (closure) closure();
    }
    std::function<void()> closure;
};

// Keeps the value alive as long as the object, under the key (replacing a value under the same key).
void setAssociatedObject(QObject* object, const std::string& key, std::shared_ptr<void> value);
std::shared_ptr<void> associatedObject(const QObject* object, const std::string& key);

// Calls the closure when the control sends the event; one closure per control and event kind (a second
// one replaces the first). The control is a widget with target-action (switches, buttons...).
template <typename ControlWidget>
void attachClosure(ControlWidget* control, ui::ControlEvent event, std::function<void()> closure) {
    auto wrapper = std::make_shared<ClosureWrapper>(std::move(closure));
    setAssociatedObject(control, std::to_string(static_cast<unsigned>(event)), wrapper);
    std::weak_ptr<ClosureWrapper> weak = wrapper;
    static_cast<ui::Control*>(control)->addAction(event, [weak] {
        if (auto w = weak.lock()) w->doClosure();
    });
}

} // namespace orvella
