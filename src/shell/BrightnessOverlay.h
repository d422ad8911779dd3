#pragma once
// Night-vision dimming of the whole window: a black veil over everything that lets every input through
// to the screens below. (The change from the loading screen to the main screen fades a picture of the
// loading screen over the drawn sky instead: no opacity effect ever sits on the sky's GL view.)

#include <QWidget>

namespace orvella {

class BrightnessOverlay : public QWidget {
public:
    // Covers `window` and stays the topmost child of it.
    explicit BrightnessOverlay(QWidget* window);

    static constexpr float kMinimumBrightness = 0.2f;
    // The brightness clamped to [0.2, 1]; a non-finite value gives 1.
    static float clampedBrightness(float brightness);

    float brightness() const { return brightness_; }
    void setBrightness(float brightness);
    // How much of the screen shows through a fade: 0 black, 1 fully shown.
    double visibility() const { return visibility_; }
    void setVisibility(double visibility);
    // The veil's opacity: 1 - brightness x visibility.
    double veilAlpha() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    float brightness_ = 1;
    double visibility_ = 1;
};

} // namespace orvella
