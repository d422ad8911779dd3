/*
 * Attaches an event filter to the label. On each resize, font change or show, the filter sets the
 * label's minimum height to heightForWidth at its current width, so the scrolling column reserves
 * the wrapped text's full height.
 */
#include "screens/settings/WrappedText.h"

#include <QEvent>
#include <QLabel>

namespace orvella {

namespace {

class WrappedHeight : public QObject {
public:
    // Parented to the label, the filter is destroyed along with it.
    explicit WrappedHeight(QLabel* label) : QObject(label), label_(label) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
                                  event->type() == QEvent::Show))
            fit();
        // Returns false so the label still handles the event itself.
        return false;
    }
    void fit() {
        const int height = label_->heightForWidth(label_->width());
        // A non-positive height, or one equal to the current minimum, leaves the minimum as it is.
        if (height > 0 && height != label_->minimumHeight()) label_->setMinimumHeight(height);
    }

private:
    QLabel* label_;
};

} // namespace

void keepWrappedHeight(QLabel* label) {
    label->setWordWrap(true);
    label->installEventFilter(new WrappedHeight(label));
}

} // namespace orvella
