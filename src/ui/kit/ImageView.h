#pragma once
// A view that shows one image, fitted by its content mode.

#include <QImage>

#include "ui/kit/View.h"

namespace orvella::ui {

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

class ImageView : public View {
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QImage& image, QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return mode_; }

    void setClipsToBounds(bool clips);
    bool clipsToBounds() const { return layerOf(this).clipsToBounds; }

    // A fixed size from constraints; the image's own size otherwise.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The image as painted: itself, or its red version in night vision (made once per image).
    const QImage& shownImage() const;

    QImage image_;
    ContentMode mode_ = ContentMode::scaleToFill;
    mutable QImage shown_;
    mutable qint64 shownKey_ = 0;
};

} // namespace orvella::ui
