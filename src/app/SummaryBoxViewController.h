#pragma once
// The card over the sky while an object is selected: its picture, heading, fact lines and the lock,
// bulls-eye, information and dismiss buttons. The sky view owns one card, sets its object and refreshes
// it; the card drives the sky view's tracking, target and details screen through its Host, which the sky
// view supplies (until it does, those buttons do nothing).

#include <functional>
#include <memory>

#include "sky/CelestialObject.h"
#include "ui/kit/ViewController.h"

namespace orvella {

namespace ui {
class Button;
class ImageView;
class Label;
class StackView;
} // namespace ui

class SummaryBoxViewController : public ui::ViewController {
public:
    // What the card asks of the sky view and the main screen.
    struct Host {
        std::function<CelestialObjectPtr()> trackingObject;
        std::function<void(CelestialObjectPtr)> setTrackingObject;
        std::function<void(const CelestialObjectPtr&, bool animated)> goToTarget;
        std::function<void(const CelestialObjectPtr&)> openObjectDetails;
        // Clears the selection and runs the selection change (which hides the card).
        std::function<void()> clearSelection;
        // Whether the application is active; refreshes are skipped otherwise.
        std::function<bool()> applicationIsActive;
    };
    Host host;

    CelestialObjectPtr object;

    ui::ImageView* imageView = nullptr;
    ui::Label* titleLabel = nullptr;
    ui::Label* propertiesLabel = nullptr;
    ui::StackView* stackView = nullptr;
    ui::StackView* buttonStackView = nullptr;
    ui::Button* lockButton = nullptr;
    ui::Button* bullsEyeButton = nullptr;
    ui::Button* infoButton = nullptr;
    ui::Button* dismissButton = nullptr;

    virtual void update();
    void updateImage();
    // Puts the card in the bottom left corner of the view that holds it, wide enough for its longest
    // line and tall enough for its lines and buttons (within that view's width).
    void layoutInParent();

    // Toggles the lock: selected, the sky view follows the object; deselected, it follows nothing.
    void lockTapped();
    void targetButtonTapped();
    void infoButtonTapped();
    void dismissTapped();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // The widest the card may be in the view that holds it.
    int widthAvailable() const;
};

} // namespace orvella
