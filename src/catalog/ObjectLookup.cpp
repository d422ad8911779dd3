#include "catalog/ObjectLookup.h"

#include "catalog/Cursor.h"
#include "catalog/DatabaseError.h"
#include "foundation/Logger.h"

namespace orvella {

bool lookupObjectRows(const FixedObjectDatabase* catalogue, std::int64_t id, const std::string& sql,
                      const SqlParams& extra, const std::function<void(const Row&)>& each,
                      const std::string& kind) {
    if (!catalogue || !catalogue->db()) return false;
    SqlParams params{Value(id)};
    params.insert(params.end(), extra.begin(), extra.end());
    try {
        auto cursor = catalogue->db()->cursor();
        cursor->execute(sql, params);
        while (auto row = cursor->next())
            each(*row);
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR(kind + " lookup failed: " + e.text);
        return false;
    }
    return true;
}

std::optional<std::string> lookupObjectText(const FixedObjectDatabase* catalogue, std::int64_t id,
                                            const std::string& sql, const SqlParams& extra,
                                            const std::string& kind) {
    std::optional<std::string> result;
    bool first = true;
    lookupObjectRows(
        catalogue, id, sql, extra,
        [&](const Row& row) {
            if (first) result = row.stringAtColumn(0);
            first = false;
        },
        kind);
    return result;
}

} // namespace orvella
