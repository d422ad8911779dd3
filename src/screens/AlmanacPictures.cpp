#include "screens/AlmanacPictures.h"

#include <QString>

namespace orvella::almanac {

QImage imageFromPicture(const PicturePtr& picture) {
    if (!picture) return {};
    if (picture->width > 0 && picture->height > 0 &&
        picture->rgba.size() >= std::size_t(picture->width) * std::size_t(picture->height) * 4) {
        QImage image(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
                     QImage::Format_RGBA8888);
        return image.copy(); // owns its pixels
    }
    if (picture->path) return QImage(QString::fromStdString(*picture->path));
    return {};
}

} // namespace orvella::almanac
