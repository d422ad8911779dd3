#pragma once
// The star catalogue (stars.db): Hipparcos stars with the Sun as object 0, indexed by an octree.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "catalog/FixedObjectDatabase.h"
#include "catalog/Row.h"

namespace orvella {

class StarDatabase : public FixedObjectDatabase {
public:
    // The catalogue format this program reads.
    static constexpr std::int64_t kVersion = 1;
    // One solar radius in light-years, as the catalogue's radius column is scaled.
    static constexpr float kSolarRadiusLy = 7.353554565270315e-08f;

    // Nothing when the file cannot be opened or its version differs from the required one.
    static std::shared_ptr<StarDatabase> open(const std::string& path,
                                              std::optional<std::int64_t> requiredVersion = kVersion);

    ObjectPtr getObject(std::int64_t id) override;
    std::vector<ObjectPtr> getObjects(std::int64_t nodeId) override;
    std::shared_ptr<StarRecord> star(std::int64_t id) {
        return std::static_pointer_cast<StarRecord>(getObject(id));
    }

    // A new record from one row of the star queries.
    std::shared_ptr<StarRecord> makeStar(const Row& row) const;

    // Makes the empty record that makeStar fills; the object model installs its own star type here.
    using Factory = std::function<std::shared_ptr<StarRecord>()>;
    void setFactory(Factory factory) { factory_ = std::move(factory); }

    static const char* const kStarColumns;

private:
    StarDatabase() = default;
    Factory factory_;
};

// The open star catalogue, or nothing before loading or when none opened.
std::shared_ptr<StarDatabase> starDatabase();
void setStarDatabase(std::shared_ptr<StarDatabase> database);

// Opens stars.db from the extended-catalogue folder in the documents folder when one is there, else the
// built-in one. Runs the opened hook after a catalogue opens.
void loadStars();
// True when "stars.db" in the folder was opened as the star catalogue.
bool loadStarsFrom(const std::filesystem::path& folder);
void unloadStars();
// Run after a star catalogue has been opened (the object model registers its set-up here).
void setStarCatalogueOpenedHook(std::function<void()> hook);

} // namespace orvella
