#pragma once
// The details screen of a planet, planetoid, moon, comet or asteroid: a header (picture, name, symbol)
// above a table of sections (name, the Moon's phase, visibility, properties, orbit). It is rebuilt at the
// sky view's date each time it is about to appear. Rows with more to tell open detail pages; the pages
// are supplied by their modules through setPageMaker, and a row whose page has no maker does nothing.

#include <functional>
#include <memory>
#include <string>

#include <QImage>

#include "foundation/Vec.h"
#include "screens/ObjectDetailsTable.h"
#include "sky/MovingObject.h"
#include "sky/ObjectScreens.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class ImageView;
class Label;
class TableView;
class View;
} // namespace ui

class ObjectDetailsViewController : public ui::ViewController, public Screen {
public:
    // The pages a row can open.
    enum class Page { magnitude, position, riseSet, sightings, orbit, moonPhase, moons };
    using PageMaker = std::function<std::shared_ptr<ui::ViewController>(const MovingObjectPtr& object)>;
    static void setPageMaker(Page page, PageMaker maker);
    // Forgets every maker (tests).
    static void resetPageMakers();

    explicit ObjectDetailsViewController(MovingObjectPtr object);

    // Registers the screen for moving objects other than satellites, and the detail pages built so far.
    static void registerWithObjectModel();

    const MovingObjectPtr& object() const { return object_; }
    ObjectDetailsTable& delegate() { return delegate_; }
    ui::TableView* tableView() const { return tableView_; }
    ui::View* headerView() const { return headerView_; }
    ui::ImageView* imageView() const { return imageView_; }
    ui::Label* nameLabel() const { return nameLabel_; }
    ui::Label* otherNamesLabel() const { return otherNamesLabel_; }
    ui::Label* symbolLabel() const { return symbolLabel_; }

    // Rebuilds the title, the buttons, the header and every section at the sky view's date.
    void rebuild();
    // The "Visibility" section for an observer at P (light-years) at the Julian date t.
    virtual ObjectDetailsDelegate::Section visibilitySection(const Vec3d& observer, double t);
    // The picture, after every layout pass: the bundle thumbnail, else the category one, else a rendered
    // one; then the data server's picture of the object replaces it when one comes.
    virtual void updateImage();
    // Opens the object's encyclopaedia page.
    void goToWikipedia();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void open(Page page);
    std::function<void()> opener(Page page);

    MovingObjectPtr object_;
    ObjectDetailsTable delegate_;
    ui::View* headerView_ = nullptr;
    ui::ImageView* imageView_ = nullptr;
    ui::Label* nameLabel_ = nullptr;
    ui::Label* otherNamesLabel_ = nullptr;
    ui::Label* symbolLabel_ = nullptr;
    ui::TableView* tableView_ = nullptr;
    // The data server's picture of the object, once it came; whether it was asked for.
    QImage remoteImage_;
    bool remoteImageRequested_ = false;
};

} // namespace orvella
