#pragma once
// The natural moons grouped under their planets, one section per parent body in the order in which its
// first moon comes in the moon list. The search bar filters the moons; "Update" downloads the moon feed
// again.

#include <memory>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "screens/TableWithSearchVC.h"
#include "sky/MovingObject.h"

namespace orvella {

class CacheDownloader;

class MoonsViewController : public TableWithSearchVC {
public:
    struct Section {
        CelestialObjectPtr planet;
        std::vector<MovingObjectPtr> moons;
    };

    MoonsViewController();
    ~MoonsViewController() override;

    // Replaces the shared moon feed (tests).
    CacheDownloader* downloader = nullptr;

    const std::vector<Section>& tableSections() const { return tableSections_; }
    // The sections for a text: every moon with a parent for the empty text, else the moons that match.
    static std::vector<Section> sectionsFor(const std::vector<MovingObjectPtr>& moons,
                                            const std::string& text);

    void localize();
    void updateMoons();
    MovingObjectPtr satelliteForIndexPath(ui::IndexPath indexPath) const;

    void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
    int numberOfSections(ui::TableView& table) override;
    int numberOfRows(ui::TableView& table, int section) override;
    std::optional<std::string> titleForHeader(ui::TableView& table, int section) override;
    ui::TableCell* cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void accessoryButtonTapped(ui::TableView& table, ui::IndexPath indexPath) override;

protected:
    BackgroundSearch::Work searchForText(const std::string& text) override;
    void viewDidLoad() override;

private:
    std::vector<Section> tableSections_;
    std::shared_ptr<ui::BarButtonItem> updateButton_;
    ObserverToken languageObserver_;
};

} // namespace orvella
