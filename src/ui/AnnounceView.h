#pragma once
// The one transient banner of the application: a short message over a screen for a few seconds. Each new
// message reuses it, replaces the text and restarts its hide timer.

#include <memory>
#include <string>

#include "platform/Timer.h"
#include "ui/View.h"

namespace orvella {

namespace ui {
class Label;
}

class AnnounceView : public View {
public:
    explicit AnnounceView(QWidget* parent = nullptr);

    ui::Label* messageLabel() const { return messageLabel_; }

    // Border and text brightest, border width 1, corner radius 16, background primaryMedium.
    void applyStyle() override;

    // The banner's height.
    static constexpr int height = 60;

private:
    ui::Label* messageLabel_;
};

class Announce {
public:
    // Shows the message on the view: the banner moves over it (topmost), centred, 20 points narrower than
    // the view, fades in to alpha 0.9 over 0.25 s and fades out over 0.5 s after max(n / 10, 3) seconds,
    // n being the message's number of characters.
    static void showMessage(const std::string& message, QWidget* view);

    // Seconds the message stays before fading out.
    static double displayTime(const std::string& message);
};

// The shared banner, made on first use (and again if the view holding it went away).
AnnounceView* announceView();
// The pending hide timer, if any.
std::shared_ptr<Timer> announceHideTimer();

} // namespace orvella
