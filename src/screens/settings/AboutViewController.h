#pragma once
// About: the application's picture, name, version and build, the build date, the credits and this
// installation's client id, with a button for the rating prompt.

#include <cstdint>
#include <string>

#include "foundation/Value.h"
#include "screens/settings/SettingsSubScreenViewController.h"

namespace orvella {

class Button;
class Label;

namespace ui {
class ImageView;
}

class AboutViewController : public SettingsSubScreenViewController {
public:
    AboutViewController();

    Label* dateLabel = nullptr;
    Label* dateValue = nullptr;
    Label* versionLabel = nullptr;
    Label* programmerLabel = nullptr;
    Label* artLabel = nullptr;
    Label* miscellaneousLabel = nullptr;
    Label* clientIdLabel = nullptr;
    Label* clientIdValue = nullptr;
    Button* rateButton = nullptr;
    Label* appName = nullptr;
    Label* versionNumber = nullptr;
    ui::ImageView* imageView = nullptr;

    // Closes the settings menu.
    void done();
    // Asks for the rating prompt; the platform decides whether it shows.
    void rateButtonTapped();

    // The client id in lower-case hexadecimal without leading zeros (255 is "ff").
    static std::string clientIdText(std::uint64_t clientId);
    // The version, a blank and the build in parentheses: "0.1.0 (1)".
    static std::string versionText(const std::string& version, const std::string& build);
    // The build date in the medium date style of the user's locale.
    static std::string buildDateText(Date date);

    void localize() override;

protected:
    QWidget* makeContentView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The values beside the version and the credits captions.
    Label* versionValue_ = nullptr;
    Label* programmerValue_ = nullptr;
    Label* artValue_ = nullptr;
    Label* miscellaneousValue_ = nullptr;
};

} // namespace orvella
