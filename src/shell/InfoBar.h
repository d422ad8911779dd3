#pragma once
// The one-line bar over the sky: the shown date and time (with the computer's zone when the place lies in
// another), the observer's place (its name when it has one) and coordinates, the view direction in
// equatorial or horizontal coordinates, or the frame rate. Its button steps to the next kind of text
// and stores the choice under "infoBarMode".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "foundation/Vec.h"

namespace orvella {

class Location;
class MainScreenButton;
class DateFormatter;
namespace ui {
class Label;
}

enum class InfoBarMode : std::int64_t {
    none = 0,
    time = 1,
    location = 2,
    equatorial = 3,
    altazimuthal = 4,
    frameRate = 5,
};

// 0 to 6 (6 is accepted and shows no text of its own); nothing for any other value.
std::optional<InfoBarMode> infoBarModeFromRaw(std::int64_t raw);

class InfoBar : public QWidget {
public:
    explicit InfoBar(QWidget* parent = nullptr);

    static constexpr const char* kModeKey = "infoBarMode";

    MainScreenButton* barModeButton = nullptr;
    QWidget* labelContainer = nullptr;
    ui::Label* label = nullptr;

    InfoBarMode mode() const { return mode_; }
    // Stores the mode (not in the defaults) and hides the bar exactly when it is none.
    void setMode(InfoBarMode mode);
    // (mode + 1) mod 6, shown or hidden, stored under "infoBarMode".
    void changeMode();
    // The mode read from "infoBarMode" (absent or out of range: none), set on the bar.
    void setupFromDefaults();

    // Sets the label for the current mode; none and raw 6 leave it alone.
    void update(const Location& observer, double julianDate, const Vec3d& viewDirection,
                double framesPerSecond);

    // The text of a mode; nothing for none and raw 6.
    static std::optional<std::string> text(InfoBarMode mode, const Location& observer, double julianDate,
                                           const Vec3d& viewDirection, double framesPerSecond);
    // "%7.1f° (ESE)  %7.1f°" for a view direction at a moment.
    static std::string altazimuthalText(const Location& observer, double julianDate,
                                        const Vec3d& viewDirection);

private:
    InfoBarMode mode_ = InfoBarMode::time;
};

} // namespace orvella
