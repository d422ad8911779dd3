#include "catalog/DSOSprite.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "catalog/Cursor.h"
#include "catalog/DeepSkyObjectDatabase.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"

namespace orvella {

void DSOSprite::load_sprites() {
    auto path = bundleResource("dso_sprites", "db");
    load_sprites_from_path(path ? std::optional<std::string>(path->string()) : std::nullopt);
}

bool DSOSprite::load_sprites_from_path(const std::optional<std::string>& path,
                                       DeepSkyObjectDatabase* database) {
    if (!path) return false;
    // The table is only read: open it read-only so a damaged installation is never written to.
    auto connection = Connection::open(*path, kOpenReadOnlyFullMutex);
    if (!connection) {
        ORV_LOG_ERROR("Can't load dso sprites database");
        return false;
    }
    std::shared_ptr<DeepSkyObjectDatabase> keep;
    if (!database) {
        keep = deepSkyObjectDatabase();
        database = keep.get();
    }
    auto cursor = connection->cursor();
    try {
        cursor->execute(
            "select catalog_name, filename, center_x, center_y, center_z, up_x, up_y, up_z from sprites");
        while (auto row = cursor->next()) {
            auto sprite = std::make_shared<DSOSprite>();
            sprite->catalog_name = row->stringAtColumn(0);
            sprite->filename = row->stringAtColumn(1);
            auto cx = row->doubleAtColumn(2), cy = row->doubleAtColumn(3), cz = row->doubleAtColumn(4);
            if (cx && cy && cz) {
                sprite->center_vector = Vec4f(float(*cx), float(*cy), float(*cz), 1.0f);
                sprite->should_render = true;
            } else {
                sprite->should_render = false;
            }
            auto ux = row->doubleAtColumn(5), uy = row->doubleAtColumn(6), uz = row->doubleAtColumn(7);
            if (ux && uy && uz) sprite->up_vector = Vec4f(float(*ux), float(*uy), float(*uz), 1.0f);

            auto object = database ? database->findObjectWithCatalogName(sprite->catalog_name) : nullptr;
            if (!object) {
                std::string message = "Couldn't find " + sprite->catalog_name.value_or("nil");
                errno = ENOENT;
                std::perror(message.c_str());
                continue;
            }
            float l = float(object->position.length());
            for (int i = 0; i < 3; ++i) {
                sprite->center_vector[i] *= l;
                sprite->up_vector[i] *= l;
            }
            object->metaData["sprite"] = sprite;
        }
    } catch (const DatabaseError& e) {
        ORV_LOG_ERROR("Can't read dso sprites: " + e.text);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> DSOSprite::imagePath() const {
    if (!filename) return std::nullopt;
    if (auto path = bundleResource(*filename)) return path;
    std::string message = "Couldn't find file: " + *filename;
    errno = ENOENT;
    std::perror(message.c_str());
    return std::nullopt;
}

} // namespace orvella
