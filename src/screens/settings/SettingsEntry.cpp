/*
 * Implements one settings menu row. The title is translated on every call, the icon is loaded only
 * when the bundle holds the file, and the screen factory runs only on demand. Rows are ordered by
 * comparing their translated titles as composed Unicode code points.
 */
#include "screens/settings/SettingsEntry.h"

#include <algorithm>

#include <QString>

#include "foundation/Bundle.h"
#include "foundation/Localization.h"
#include "ui/kit/Image.h"
#include "ui/kit/ViewController.h"

namespace orvella {

SettingsEntry::SettingsEntry(std::string titleKey, std::string imageName, ScreenFactory viewControllerClass)
    : titleKey(std::move(titleKey)), imageName(std::move(imageName)),
      viewControllerClass(std::move(viewControllerClass)) {}

std::string SettingsEntry::title() const {
    return localizedString(titleKey);
}

std::optional<QImage> SettingsEntry::image() const {
    if (imageName.empty()) return std::nullopt;
    // Icons still missing from the bundle leave the row without a picture, quietly.
    std::string file = "images/" + imageName;
    // A name without a dot gets ".png": "bell" is checked as "images/bell.png", while "logo.jpg"
    // is checked as it stands.
    if (imageName.find('.') == std::string::npos) file += ".png";
    // Checking the file first turns a missing icon into nullopt before any load is tried.
    if (!bundleResource(file)) return std::nullopt;
    QImage image = ui::imageNamed(imageName);
    if (image.isNull()) return std::nullopt;
    return image;
}

std::shared_ptr<ui::ViewController> SettingsEntry::makeViewController() const {
    // A row built with an empty factory yields nullptr instead of throwing std::bad_function_call.
    return viewControllerClass ? viewControllerClass() : nullptr;
}

bool SettingsEntry::titleLess(const std::string& a, const std::string& b) {
    // NFC normalization makes "e" plus a combining accent compare equal to the precomposed "é".
    const QList<uint> left = QString::fromStdString(a).normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = QString::fromStdString(b).normalized(QString::NormalizationForm_C).toUcs4();
    // A title that is a prefix of another sorts first: "Time" comes before "Times".
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

bool operator<(const SettingsEntry& a, const SettingsEntry& b) {
    return SettingsEntry::titleLess(a.title(), b.title());
}

} // namespace orvella
