#include "screens/DetailsPageViewController.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/feeds/RemoteImage.h"
#include "foundation/Localization.h"
#include "ui/BrowserViewController.h"
#include "ui/ScrollPage.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/Label.h"
#include "ui/kit/NavigationController.h"
#include "ui/kit/View.h"

namespace orvella {

DetailsPageViewController::DetailsPageViewController() = default;

DetailsPageViewController::~DetailsPageViewController() {
    if (updateTimer_) updateTimer_->invalidate();
}

QImage DetailsPageViewController::imageOf(const PicturePtr& picture) {
    if (!picture) return {};
    if (picture->path) return QImage(QString::fromStdString(*picture->path));
    if (picture->width > 0 && picture->height > 0 &&
        picture->rgba.size() >= size_t(picture->width) * size_t(picture->height) * 4)
        return QImage(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
                      QImage::Format_RGBA8888)
            .copy();
    return {};
}

void DetailsPageViewController::loadView() {
    auto* root = new ui::View;
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);

    contentView_ = new ui::View;
    contentColumn_ = new QVBoxLayout(contentView_);
    contentColumn_->setContentsMargins(0, 8, 0, 8);
    contentColumn_->setSpacing(6);

    auto* header = new QWidget;
    header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // spare height goes below the panels
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    imageView_ = new ui::ImageView(QImage());
    imageView_->setContentMode(ui::ContentMode::scaleAspectFit);
    imageView_->setFixedSize(96, 96);
    headerRow->addWidget(imageView_, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    titleView_ = new ui::Label;
    titleView_->setFont(QFont("Helvetica", 22, QFont::Bold));
    titleView_->setTextColor(QColor(Qt::white));
    titleView_->setWordWrap(true);
    subTitleView_ = new ui::Label;
    subTitleView_->setTextColor(QColor(Qt::lightGray));
    subTitleView_->setWordWrap(true);
    names->addWidget(titleView_);
    names->addWidget(subTitleView_);
    headerRow->addLayout(names, 1);
    contentColumn_->addWidget(header);

    general_ = std::make_unique<PanelLayout>();
    generalTitle_ = general_->addTitle("General information");
    contentColumn_->addWidget(general_->view());

    buildContent();

    auto* panels = new QWidget;
    panelColumn_ = new QVBoxLayout(panels);
    panelColumn_->setContentsMargins(0, 0, 0, 0);
    panelColumn_->setSpacing(6);
    contentColumn_->addWidget(panels);
    contentColumn_->addStretch();

    scrollView_ = makeScrollPage(contentView_);
    rootLayout->addWidget(scrollView_);
    setView(root);
}

void DetailsPageViewController::setPictureSize(int width, int height) {
    if (imageView_) imageView_->setFixedSize(width, height);
}

void DetailsPageViewController::addContent(QWidget* widget) {
    if (contentColumn_) contentColumn_->addWidget(widget);
}

void DetailsPageViewController::embed(std::shared_ptr<ui::ViewController> panel) {
    view();
    addChild(panel);
    panelColumn_->addWidget(panel->view());
    panels_.push_back(std::move(panel));
}

void DetailsPageViewController::viewDidLoad() {
    if (encyclopediaLink()) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        auto button = std::make_shared<ui::BarButtonItem>(
            wikipediaImage(), ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
                // The article may have gone with a change of language since the button was put up.
                if (auto self = std::dynamic_pointer_cast<DetailsPageViewController>(weak.lock()))
                    self->openPage(self->encyclopediaLink());
            });
        button->setAccessibilityLabel(localizedString("Wikipedia"));
        navigationItem().setRightBarButtonItems({button});
    }
    addCloseButton(shared_from_this());
    addBackground(view());
}

void DetailsPageViewController::viewWillAppear(bool) {
    general_->localize();
    localize();
    update();
    if (updateTimer_) updateTimer_->invalidate();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    updateTimer_ = Timer::scheduled(1.0, true, [weak](Timer& timer) {
        auto self = std::dynamic_pointer_cast<DetailsPageViewController>(weak.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        self->update();
    });
}

void DetailsPageViewController::viewWillDisappear(bool) {
    if (updateTimer_) updateTimer_->invalidate();
}

void DetailsPageViewController::openPage(const std::optional<std::string>& address) {
    auto* navigation = navigationController();
    if (!address || address->empty() || !navigation) return;
    auto browser = BrowserViewController::withURLString(*address);
    if (browser) navigation->pushViewController(browser, true);
}

void DetailsPageViewController::setPicture(const PicturePtr& picture, bool hideWhenMissing) {
    setPicture(imageOf(picture), hideWhenMissing);
}

void DetailsPageViewController::setPicture(const QImage& image, bool hideWhenMissing) {
    view();
    imageView_->setImage(image);
    imageView_->setVisible(!(hideWhenMissing && image.isNull()));
}

void DetailsPageViewController::fetchRemotePicture(const std::optional<std::string>& name) {
    if (!name || name->empty()) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fetchRemoteImage(name, [weak](RemoteImage picture) {
        auto self = std::dynamic_pointer_cast<DetailsPageViewController>(weak.lock());
        if (!self) return;
        QImage image =
            QImage::fromData(reinterpret_cast<const uchar*>(picture.bytes.data()), int(picture.bytes.size()));
        if (!image.isNull()) self->setPicture(image);
    });
}

} // namespace orvella
