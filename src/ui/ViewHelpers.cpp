#include "ui/ViewHelpers.h"

#include <cxxabi.h>

#include <typeinfo>

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "foundation/Fatal.h"
#include "foundation/Localization.h"
#include "platform/DispatchQueue.h"
#include "ui/Label.h"
#include "ui/LabeledSwitch.h"
#include "ui/QtConversion.h"
#include "ui/kit/AlertController.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Layer.h"
#include "ui/kit/StackView.h"
#include "ui/kit/TableView.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace {

// Keeps a widget filling its parent (flexible width and height).
class FillParent : public QObject {
public:
    explicit FillParent(QWidget* child) : QObject(child), child_(child) {
        if (child->parentWidget()) child->parentWidget()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == child_->parentWidget())
            child_->setGeometry(child_->parentWidget()->rect());
        return false;
    }

private:
    QWidget* child_;
};

class BackgroundImageView : public ui::ImageView {
public:
    BackgroundImageView() : ui::ImageView(ui::imageNamed("background.png")) {
        setContentMode(ui::ContentMode::scaleAspectFill);
        setClipsToBounds(true);
        setAlpha(0.18);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ParentChange && parentWidget()) {
            setGeometry(parentWidget()->rect());
            new FillParent(this);
        }
        return ui::ImageView::event(e);
    }
};

template <typename F> void editLayer(QWidget* view, F change) {
    ui::Layer layer = ui::layerOf(view);
    change(layer);
    ui::setLayer(view, layer);
}

} // namespace

ui::ImageView* backgroundImageView() {
    return new BackgroundImageView();
}

void addBackground(QWidget* view) {
    setBackgroundColor(view, Color::black());
    ui::ImageView* bg = backgroundImageView();
    bg->setParent(view);
    bg->setGeometry(view->rect());
    bg->lower();
    bg->show();
}

ui::TableView* fillWithTable(QWidget* view) {
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new ui::TableView(ui::TableView::Style::plain, view);
    layout->addWidget(table);
    return table;
}

void localizeView(QWidget* view) {
    if (!view) return;
    // Views that keep their key apart from the text they show translate from the key.
    if (auto* row = dynamic_cast<LabeledSwitch*>(view)) {
        row->localize();
        return;
    }
    if (auto* label = dynamic_cast<Label*>(view); label && label->textKey()) {
        label->localize();
        return;
    }
    // Any other label shows the translation of the text it shows; a picture label (no text) is left.
    if (auto* label = dynamic_cast<QLabel*>(view)) {
        const QString text = label->text();
        if (!text.isEmpty()) {
            const QString translated = QString::fromStdString(localizedString(text.toStdString()));
            if (translated != text) label->setText(translated);
        }
        return;
    }
    // A button keeps the titles its screen gave it (already translated) and its own insides.
    if (qobject_cast<QAbstractButton*>(view)) return;
    for (QObject* child : view->children())
        if (auto* widget = qobject_cast<QWidget*>(child)) localizeView(widget);
    // A stack view's arranged subviews are subviews too: they hear the pass twice.
    if (auto* stack = dynamic_cast<ui::StackView*>(view))
        for (QWidget* arranged : stack->arrangedSubviews())
            localizeView(arranged);
}

std::optional<Color> borderColor(const QWidget* view) {
    auto c = ui::layerOf(view).borderColor;
    if (!c) return std::nullopt;
    return fromQColor(*c);
}

void setBorderColor(QWidget* view, const std::optional<Color>& color) {
    editLayer(view, [&](ui::Layer& l) {
        l.borderColor = color ? std::optional<QColor>(toQColor(*color)) : std::nullopt;
    });
}

double borderWidth(const QWidget* view) {
    return ui::layerOf(view).borderWidth;
}

void setBorderWidth(QWidget* view, double width) {
    editLayer(view, [&](ui::Layer& l) { l.borderWidth = width; });
}

double cornerRadius(const QWidget* view) {
    return ui::layerOf(view).cornerRadius;
}

void setCornerRadius(QWidget* view, double radius) {
    editLayer(view, [&](ui::Layer& l) { l.cornerRadius = radius; });
}

float shadowOpacity(const QWidget* view) {
    return ui::layerOf(view).shadowOpacity;
}

void setShadowOpacity(QWidget* view, float opacity) {
    editLayer(view, [&](ui::Layer& l) { l.shadowOpacity = opacity; });
}

double shadowRadius(const QWidget* view) {
    return ui::layerOf(view).shadowRadius;
}

void setShadowRadius(QWidget* view, double radius) {
    editLayer(view, [&](ui::Layer& l) { l.shadowRadius = radius; });
}

QSizeF shadowOffset(const QWidget* view) {
    return ui::layerOf(view).shadowOffset;
}

void setShadowOffset(QWidget* view, QSizeF offset) {
    editLayer(view, [&](ui::Layer& l) { l.shadowOffset = offset; });
}

void setBackgroundColor(QWidget* view, const std::optional<Color>& color) {
    editLayer(view, [&](ui::Layer& l) {
        l.backgroundColor = color ? std::optional<QColor>(toQColor(*color)) : std::nullopt;
    });
}

std::string runtimeClassName(const QObject* object) {
    const char* mangled = typeid(*object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::string heirarchy(const QWidget* view) {
    return heirarchyWithIndentation(view, 0);
}

std::string heirarchyWithIndentation(const QWidget* view, int indentation) {
    std::string out(std::size_t(std::max(0, indentation)), ' ');
    out += runtimeClassName(view) + "\n";
    for (QObject* child : view->children())
        if (auto* w = qobject_cast<QWidget*>(child)) out += heirarchyWithIndentation(w, indentation + 2);
    return out;
}

void addCloseButton(const std::shared_ptr<ui::ViewController>& controller) {
    std::weak_ptr<ui::ViewController> weak = controller;
    auto item = std::make_shared<ui::BarButtonItem>(ui::imageNamed("close"), ui::BarButtonItem::Style::done,
                                                    [weak](ui::BarButtonItem&) {
                                                        if (auto c = weak.lock()) closeTapped(*c);
                                                    });
    item->setAccessibilityLabel(localizedString("Close"));
    auto& nav = controller->navigationItem();
    auto items = nav.rightBarButtonItems();
    items.insert(items.begin(), item);
    nav.setRightBarButtonItems(std::move(items));
}

void closeTapped(ui::ViewController& controller) {
    controller.endEditing();
    // The dismiss chain ends at the main screen. A screen presented on its own (or inside a presented
    // navigation) never reaches it: the close button closes that presentation instead of doing nothing.
    ui::ViewController* top = &controller;
    while (top->parentViewController())
        top = top->parentViewController();
    if (top->presentingViewController())
        controller.dismissAnimated(true);
    else
        controller.dismiss();
}

void presentAlertWithMessage(ui::ViewController& controller, const std::string& message,
                             std::function<void()> completion) {
    auto alert = std::make_shared<ui::AlertController>(std::nullopt, message);
    alert->addAction(
        ui::AlertAction("OK", ui::AlertAction::Style::defaultStyle, [completion](const ui::AlertAction&) {
            if (completion) mainQueue().async(completion);
        }));
    controller.present(alert, true);
}

void presentAlertFor(ui::ViewController& controller, const std::exception* error,
                     std::function<void()> completion) {
    if (!error) return;
    auto alert = std::make_shared<ui::AlertController>("Error", error->what());
    alert->addAction(
        ui::AlertAction("OK", ui::AlertAction::Style::defaultStyle, [completion](const ui::AlertAction&) {
            if (completion) completion();
        }));
    controller.present(alert, true);
}

QImage scaledTo(const QImage& image, QSizeF size) {
    if (!(size.width() > 0 && size.height() > 0)) fatal("scaledTo needs a positive size");
    QImage out(QSize(int(std::lround(size.width())), int(std::lround(size.height()))),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return out;
}

const QImage& wikipediaImage() {
    static const QImage image = ui::imageNamed("wikipedia");
    return image;
}

namespace {
// Holds an associated value as a child of its object.
class AssociatedValue : public QObject {
public:
    AssociatedValue(QObject* owner, const std::string& key, std::shared_ptr<void> value)
        : QObject(owner), value(std::move(value)) {
        setObjectName(QString::fromStdString("orvella.associated." + key));
    }
    std::shared_ptr<void> value;
};
} // namespace

void setAssociatedObject(QObject* object, const std::string& key, std::shared_ptr<void> value) {
    QString name = QString::fromStdString("orvella.associated." + key);
    for (QObject* child : object->children())
        if (auto* a = dynamic_cast<AssociatedValue*>(child); a && a->objectName() == name) {
            a->value = std::move(value);
            return;
        }
    new AssociatedValue(object, key, std::move(value));
}

std::shared_ptr<void> associatedObject(const QObject* object, const std::string& key) {
    QString name = QString::fromStdString("orvella.associated." + key);
    for (QObject* child : object->children())
        if (auto* a = dynamic_cast<AssociatedValue*>(child); a && a->objectName() == name) return a->value;
    return nullptr;
}

} // namespace orvella
