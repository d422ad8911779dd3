#pragma once
// Pictures of the object model (bundle files or rendered pixels) as images for the screens.

#include <QImage>

#include "sky/ObjectScreens.h"

namespace orvella::almanac {

// The picture's pixels, or its file read from the bundle; a null image when there is neither.
QImage imageFromPicture(const PicturePtr& picture);

} // namespace orvella::almanac
