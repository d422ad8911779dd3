#include "ui/kit/Image.h"

#include <QPainter>

#include "foundation/Bundle.h"
#include "foundation/Logger.h"

namespace orvella::ui {

QImage imageNamed(const std::string& name) {
    std::string file = "images/" + name;
    if (name.find('.') == std::string::npos) file += ".png";
    auto path = bundleResource(file);
    if (!path) {
        ORV_LOG_WARNING("No image named " + name);
        return {};
    }
    QImage image(QString::fromStdString(path->string()));
    if (image.isNull()) ORV_LOG_WARNING("Unreadable image " + path->string());
    return image;
}

QImage tinted(const QImage& image, const QColor& color) {
    if (image.isNull()) return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

} // namespace orvella::ui
