/*
 * Builds the frame shared by the settings sub-screens. loadView wraps the subclass's content, made
 * by the virtual makeContentView, in a scroll page under the background. viewDidLoad then
 * registers a language observer, adds the close button and writes the texts once. The observer
 * holds only a weak reference, and its token is kept in languageObserver_.
 */
#include "screens/settings/SettingsSubScreenViewController.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/Translate.h"
#include "ui/ScrollPage.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/View.h"

namespace orvella {

SettingsSubScreenViewController::SettingsSubScreenViewController() = default;

SettingsSubScreenViewController::~SettingsSubScreenViewController() = default;

QWidget* SettingsSubScreenViewController::makeContentView() {
    return makeColumn(nullptr);
}

ui::View* SettingsSubScreenViewController::makeColumn(QVBoxLayout** layout) {
    auto* column = new ui::View();
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(20, 16, 20, 16);
    box->setSpacing(14);
    box->setAlignment(Qt::AlignTop);
    // The layout out-parameter is optional: makeContentView passes null and needs only the widget.
    if (layout) *layout = box;
    return column;
}

void SettingsSubScreenViewController::embedInScrollView() {
    // The content is made first because makeScrollPage takes it as the scrolled widget; a
    // subclass's override runs here, during loadView.
    contentView_ = makeContentView();
    auto* root = new ui::View();
    addBackground(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    scrollView_ = makeScrollPage(contentView_, root);
    layout->addWidget(scrollView_);
    setView(root);
}

void SettingsSubScreenViewController::loadView() {
    embedInScrollView();
}

void SettingsSubScreenViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // A weak reference, cast back to this class on each notification, so the observer neither
    // keeps the screen alive nor reaches it once it is gone.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    languageObserver_ = ObserverToken(NotificationCenter::shared().addMainObserver(
        Translate::languageDidChange(), [weak](const std::string&, const Value&) {
            if (auto self = std::static_pointer_cast<SettingsSubScreenViewController>(weak.lock()))
                self->localize();
        }));
    addCloseButton(shared_from_this());
    // The texts are written once now; later rewrites come from the observer.
    localize();
}

} // namespace orvella
