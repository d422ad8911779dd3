#pragma once
// The scrolling page that the per-kind details screens share: a header with a picture, a name and other
// names, a block of general information rows, free content (a diagram, a map), and a column of embedded
// panels. While the page is visible it localises and refreshes on every appearance and then once a
// second. It puts up the encyclopaedia button when its object has an article, and the close button.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

#include "platform/Timer.h"
#include "screens/PanelLayout.h"
#include "sky/ObjectScreens.h"
#include "ui/kit/ViewController.h"

class QScrollArea;
class QVBoxLayout;

namespace orvella {

namespace ui {
class ImageView;
class Label;
class View;
} // namespace ui

class DetailsPageViewController : public ui::ViewController, public Screen {
public:
    DetailsPageViewController();
    ~DetailsPageViewController() override;

    QScrollArea* scrollView() const { return scrollView_; }
    ui::View* contentView() const { return contentView_; }
    ui::ImageView* imageView() const { return imageView_; }
    ui::Label* titleView() const { return titleView_; }
    ui::Label* subTitleView() const { return subTitleView_; }
    // The general information block; its heading is "General information" unless a screen renames it.
    PanelLayout& general() { return *general_; }
    ui::Label* generalInformationTitle() const { return generalTitle_; }
    // The embedded panels, in the order they were added.
    const std::vector<std::shared_ptr<ui::ViewController>>& panels() const { return panels_; }
    const std::shared_ptr<Timer>& updateTimer() const { return updateTimer_; }

    // Writes every text of the page in the current language (each appearance).
    virtual void localize() {}
    // Refreshes the values that change with time (each appearance, then every second).
    virtual void update() {}
    // The address of the object's encyclopaedia article; nothing puts up no button.
    virtual std::optional<std::string> encyclopediaLink() const { return std::nullopt; }

    // Pushes the in-app browser with the address; nothing happens without an address or a navigation
    // controller.
    void openPage(const std::optional<std::string>& address);

    // Shows the picture; a missing one hides the picture view when `hideWhenMissing`.
    void setPicture(const PicturePtr& picture, bool hideWhenMissing = false);
    void setPicture(const QImage& image, bool hideWhenMissing = false);
    // Asks for the remote picture of that name; when one arrives it replaces the picture shown.
    void fetchRemotePicture(const std::optional<std::string>& name);

    // The pixels of a bundle or rendered picture (a null image when there are none).
    static QImage imageOf(const PicturePtr& picture);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Builds the page's own rows and content while the view loads (after the header and the general
    // block exist, before the panels' column).
    virtual void buildContent() {}
    // Sets the size of the header picture (points).
    void setPictureSize(int width, int height);
    // Appends a widget to the content, above the panels.
    void addContent(QWidget* widget);
    // Makes the panel a child screen and appends its view to the panels' column.
    void embed(std::shared_ptr<ui::ViewController> panel);
    // Makes a panel of that kind showing the object and embeds it.
    template <typename Panel>
    std::shared_ptr<Panel> embedPanel(const std::shared_ptr<CelestialObject>& object) {
        auto panel = std::make_shared<Panel>();
        panel->object = object;
        embed(panel);
        return panel;
    }

private:
    QScrollArea* scrollView_ = nullptr;
    ui::View* contentView_ = nullptr;
    QVBoxLayout* contentColumn_ = nullptr;
    QVBoxLayout* panelColumn_ = nullptr;
    ui::ImageView* imageView_ = nullptr;
    ui::Label* titleView_ = nullptr;
    ui::Label* subTitleView_ = nullptr;
    ui::Label* generalTitle_ = nullptr;
    std::unique_ptr<PanelLayout> general_;
    std::vector<std::shared_ptr<ui::ViewController>> panels_;
    std::shared_ptr<Timer> updateTimer_;
};

} // namespace orvella
