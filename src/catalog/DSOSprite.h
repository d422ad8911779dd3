#pragma once
// A picture attached to a deep-sky object: the image's name among the application's images and the
// directions of its centre and up side, scaled by the object's distance. The built-in table may be empty;
// objects without a sprite are drawn with their kind's symbol.

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/Vec.h"

namespace orvella {

class DeepSkyObjectDatabase;

class DSOSprite {
public:
    std::optional<std::string> filename;
    Vec4f center_vector{0.0f, 0.0f, 0.0f, 1.0f};
    Vec4f up_vector{0.0f, 0.0f, 0.0f, 1.0f};
    bool should_render = true;
    std::optional<std::string> catalog_name;

    // Reads the built-in "dso_sprites.db" into the open deep-sky catalogue.
    static void load_sprites();
    // Attaches each row of the sprites table to its object in `database` (the open deep-sky catalogue
    // when none is given) under "sprite". False when there is no path or the file cannot be opened.
    static bool load_sprites_from_path(const std::optional<std::string>& path,
                                       DeepSkyObjectDatabase* database = nullptr);

    // The picture's file among the resources, or nothing (a missing file is reported on standard error).
    std::optional<std::filesystem::path> imagePath() const;
};

} // namespace orvella
