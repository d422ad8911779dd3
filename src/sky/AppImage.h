#pragma once
// The application's named pictures (thumbnails of object kinds, constellation artwork) as Picture values
// for the screens. A picture carries its name always and the path of its bundle file when the bundle has
// one, so that a screen can still find a picture that ships with the interface rather than the bundle.

#include <optional>
#include <string>

#include "sky/ObjectScreens.h"

namespace orvella {

// The picture "images/<name>.png" of the bundle, named `name`; without a path when the file is missing.
PicturePtr applicationImage(const std::string& name);
// The bundle file "<folder>/<name>.png" as a picture, or nothing when the bundle has no such file.
PicturePtr bundlePicture(const std::string& folder, const std::string& name);

} // namespace orvella
