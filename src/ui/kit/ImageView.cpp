#include "ui/kit/ImageView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Appearance.h"

namespace orvella::ui {

ImageView::ImageView(QWidget* parent) : View(parent) {
    setPaintsOwnAlpha(this);
}

ImageView::ImageView(const QImage& image, QWidget* parent) : View(parent), image_(image) {
    setPaintsOwnAlpha(this);
}

void ImageView::setImage(const QImage& image) {
    image_ = image;
    updateGeometry();
    update();
}

const QImage& ImageView::shownImage() const {
    if (!ui::nightVision()) return image_;
    if (shownKey_ != image_.cacheKey()) {
        shown_ = ui::shownImage(image_);
        shownKey_ = image_.cacheKey();
    }
    return shown_;
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

void ImageView::setClipsToBounds(bool clips) {
    Layer layer = layerOf(this);
    layer.clipsToBounds = clips;
    setLayer(this, layer);
}

QSize ImageView::sizeHint() const {
    return image_.isNull() ? QSize(0, 0) : image_.size();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(alpha());
    paintLayerBackground(this, p);
    if (!image_.isNull() && width() > 0 && height() > 0) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        Layer layer = layerOf(this);
        QRectF bounds(rect());
        if (layer.clipsToBounds) {
            QPainterPath clip;
            clip.addRoundedRect(bounds, layer.cornerRadius, layer.cornerRadius);
            p.setClipPath(clip);
        }
        QSizeF s = image_.size();
        QRectF target = bounds;
        switch (mode_) {
        case ContentMode::scaleToFill:
            break;
        case ContentMode::scaleAspectFit:
        case ContentMode::scaleAspectFill: {
            s.scale(bounds.size(), mode_ == ContentMode::scaleAspectFit ? Qt::KeepAspectRatio
                                                                        : Qt::KeepAspectRatioByExpanding);
            target =
                QRectF(QPointF(bounds.center().x() - s.width() / 2, bounds.center().y() - s.height() / 2), s);
            break;
        }
        case ContentMode::center:
            target =
                QRectF(QPointF(bounds.center().x() - s.width() / 2, bounds.center().y() - s.height() / 2), s);
            break;
        }
        p.drawImage(target, shownImage());
        p.restore();
    }
    paintLayerBorder(this, p);
}

} // namespace orvella::ui
