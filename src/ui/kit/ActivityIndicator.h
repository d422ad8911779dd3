#pragma once
// A turning wheel that says work is going on. Stopped, it hides itself unless told otherwise.

#include <QTimer>

#include "ui/kit/View.h"

namespace orvella::ui {

class ActivityIndicator : public View {
public:
    explicit ActivityIndicator(QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    void setHidesWhenStopped(bool hides);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    QColor color_{220, 220, 220};
    int step_ = 0;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace orvella::ui
