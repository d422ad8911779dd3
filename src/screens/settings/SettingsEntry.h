#pragma once
// One row of a settings menu: a title key, an icon name and the screen the row opens. Rows sort by their
// titles in the current language.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>

namespace orvella {

namespace ui {
class ViewController;
}

class SettingsEntry {
public:
    // Makes a fresh screen each time the row is chosen.
    using ScreenFactory = std::function<std::shared_ptr<ui::ViewController>()>;

    SettingsEntry(std::string titleKey, std::string imageName, ScreenFactory viewControllerClass);

    // The row that opens a new T (made with its plain constructor) each time it is chosen.
    template <typename T>
    static std::shared_ptr<SettingsEntry> of(std::string titleKey, std::string imageName) {
        return std::make_shared<SettingsEntry>(std::move(titleKey), std::move(imageName),
                                               [] { return std::make_shared<T>(); });
    }

    std::string titleKey;
    std::string imageName;
    ScreenFactory viewControllerClass;

    // The title in the current language.
    std::string title() const;
    // The icon from the bundle's images; nothing while the bundle has none of that name.
    std::optional<QImage> image() const;
    // A new screen of the row, or nothing when the row has no screen.
    std::shared_ptr<ui::ViewController> makeViewController() const;

    // Compares the translated titles code point by code point after canonical composition (not by the
    // locale's collation: a title beginning with an accented capital sorts after every plain capital).
    static bool titleLess(const std::string& a, const std::string& b);
};

using SettingsEntryPtr = std::shared_ptr<SettingsEntry>;

// The menu order: by translated title; equal titles are not less than each other.
bool operator<(const SettingsEntry& a, const SettingsEntry& b);

} // namespace orvella
