#pragma once
// The deep-sky catalogue (dso.db): NGC and IC objects with their designations, indexed by an octree.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/FixedObjectDatabase.h"
#include "catalog/Row.h"

namespace orvella {

class DeepSkyObjectDatabase : public FixedObjectDatabase {
public:
    static std::shared_ptr<DeepSkyObjectDatabase>
    open(const std::string& path, std::optional<std::int64_t> requiredVersion = std::nullopt);

    ObjectPtr getObject(std::int64_t id) override;
    std::vector<ObjectPtr> getObjects(std::int64_t nodeId) override;
    std::shared_ptr<DeepSkyRecord> object(std::int64_t id) {
        return std::static_pointer_cast<DeepSkyRecord>(getObject(id));
    }

    // The whole catalogue, or the objects with a designation that starts with the text and a blank
    // ("M" lists the Messier objects); brightest (smallest v_mag) first.
    std::vector<std::shared_ptr<DeepSkyRecord>> getAllObjects(const std::optional<std::string>& search);

    // The object one of whose designations equals the name ("M 31", "NGC 7000"), or nothing.
    std::shared_ptr<DeepSkyRecord> findObjectWithCatalogName(const std::optional<std::string>& name);

    // Reads columns 0 to 14 of the deep-sky queries.
    std::shared_ptr<DeepSkyRecord> makeDeepSkyObject(const Row& row) const;

    using Factory = std::function<std::shared_ptr<DeepSkyRecord>()>;
    void setFactory(Factory factory) { factory_ = std::move(factory); }

    // Picture names by texture_code, filled when the catalogue is loaded (appended on every load).
    static std::vector<std::string> textureNames();
    static void clearTextureNames();

private:
    DeepSkyObjectDatabase() = default;
    ObjectPtr reuseOrMake(const Row& row);
    Factory factory_;
};

std::shared_ptr<DeepSkyObjectDatabase> deepSkyObjectDatabase();
void setDeepSkyObjectDatabase(std::shared_ptr<DeepSkyObjectDatabase> database);

// Opens the built-in "dso.db" and appends its texture names. A missing or unreadable file leaves the
// program without deep-sky objects (logged).
void loadDeepSkyObjects();

} // namespace orvella
