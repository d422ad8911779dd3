#include "shell/InfoBar.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include <QHBoxLayout>

#include "astro/Location.h"
#include "foundation/Calendar.h"
#include "foundation/Formatting.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "platform/DefaultsAccess.h"
#include "platform/UserDefaults.h"
#include "shell/TimeZonePlace.h"
#include "ui/Button.h"
#include "ui/kit/Image.h"
#include "ui/kit/Label.h"

namespace orvella {

namespace {

// Made once for the run: era, year, abbreviated month and day in the user's order, and the short time.
// The year of the era (501 BC is "0501 BC", as the time panel and the date field write it), never the
// extended year, which numbers 501 BC -500.
const DateFormatter& dateFormatter() {
    static const std::unique_ptr<DateFormatter> formatter = templateDateFormatter("G yyyy MMM d");
    return *formatter;
}
const DateFormatter& timeFormatter() {
    static const std::unique_ptr<DateFormatter> formatter =
        DateFormatter::withStyles(DateFormatter::Style::none, DateFormatter::Style::shortStyle);
    return *formatter;
}

std::string printf1(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

std::optional<InfoBarMode> infoBarModeFromRaw(std::int64_t raw) {
    if (raw < 0 || raw > 6) return std::nullopt;
    return InfoBarMode(raw);
}

InfoBar::InfoBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    barModeButton = new MainScreenButton(this);
    barModeButton->setImage(ui::imageNamed("infoButton"));
    barModeButton->setToolTip(QString::fromStdString(localizedString("Information shown")));
    barModeButton->setFixedSize(30, 30);
    labelContainer = new QWidget(this);
    auto* inner = new QHBoxLayout(labelContainer);
    inner->setContentsMargins(8, 2, 8, 2);
    label = new ui::Label(labelContainer);
    label->setTextColor(QColor(220, 220, 220));
    QFont mono = label->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily("monospace");
    label->setFont(mono);
    inner->addWidget(label);
    row->addWidget(barModeButton);
    row->addWidget(labelContainer, 1);
    // Keeps the button at the left while the text is hidden.
    row->addStretch(0);
    labelContainer->setAutoFillBackground(true);
    QPalette shade = labelContainer->palette();
    shade.setColor(QPalette::Window, QColor(0, 0, 0, 0x77));
    labelContainer->setPalette(shade);
    barModeButton->addAction(ui::ControlEvent::touchUpInside, [this] { changeMode(); });
}

void InfoBar::setMode(InfoBarMode mode) {
    mode_ = mode;
    labelContainer->setVisible(mode != InfoBarMode::none);
}

void InfoBar::changeMode() {
    setMode(InfoBarMode((std::int64_t(mode_) + 1) % 6));
    UserDefaults::standard().set(kModeKey, Value(std::int64_t(mode_)));
}

void InfoBar::setupFromDefaults() {
    const std::int64_t raw = userDefaultsInteger(kModeKey).value_or(0);
    setMode(infoBarModeFromRaw(raw).value_or(InfoBarMode::none));
}

void InfoBar::update(const Location& observer, double julianDate, const Vec3d& viewDirection,
                     double framesPerSecond) {
    auto shown = text(mode_, observer, julianDate, viewDirection, framesPerSecond);
    if (shown && label->text() != *shown) label->setText(*shown);
}

std::string InfoBar::altazimuthalText(const Location& observer, double julianDate, const Vec3d& f) {
    const Mat3d h = observer.horizonMatrixAtTime(julianDate);
    const Vec3d north = h.row(0), west = h.row(1), zenith = h.row(2);
    const double n = north.dot(f), w = west.dot(f), u = zenith.dot(f);
    const double altitude = std::atan2(u, std::sqrt(n * n + w * w));
    const double a = std::atan2(w, n);
    const double twoPi = 2 * std::numbers::pi;
    const double azimuth = twoPi * std::floor(a / twoPi) - a + twoPi;
    const double deg = 180 / std::numbers::pi;
    // Shown to a tenth of a degree in (0, 360]: due north, which the rows' rounding may put a hair east
    // of north, reads 360.0 rather than 0.0.
    const double shown = azimuth * deg < 0.05 ? azimuth * deg + 360 : azimuth * deg;
    return printf1("%7.1f°", shown) + " (" + compassPointName(azimuth, true).value_or("") + ")  " +
           printf1("%7.1f°", altitude * deg);
}

std::optional<std::string> InfoBar::text(InfoBarMode mode, const Location& observer, double julianDate,
                                         const Vec3d& viewDirection, double framesPerSecond) {
    switch (mode) {
    case InfoBarMode::time: {
        // To the millisecond, as the time panel shows it: a Julian date holds a typed 10:00 as
        // 09:59:59.99996.
        const Date d{std::round(dateFromJulianDate(julianDate).secondsSinceReferenceDate * 1000) / 1000};
        std::string shown = dateFormatter().string(d) + "  " + timeFormatter().string(d);
        // The computer's local time: its zone is named when the place lies in another.
        if (auto zone = otherZoneNote(observer, d)) shown += " " + *zone;
        return shown;
    }
    case InfoBarMode::location: {
        const std::string name = observer.name();
        return (name.empty() ? "" : name + "  ") + latitudeString(observer.latitude) + "  " +
               longitudeString(observer.longitude);
    }
    case InfoBarMode::equatorial:
        return raDecString(viewDirection);
    case InfoBarMode::altazimuthal:
        return altazimuthalText(observer, julianDate, viewDirection);
    case InfoBarMode::frameRate:
        return printf1("%.2f fps", framesPerSecond);
    case InfoBarMode::none:
    default:
        return std::nullopt;
    }
}

} // namespace orvella
