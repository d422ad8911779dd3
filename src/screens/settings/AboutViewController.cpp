/*
 * Builds and fills the About page: a column holding the square launch picture, the name and
 * version, a grid of captions and values, and the rating button. viewDidLoad fills the values
 * taken from the app's info and settings: name, version, build date and client id. localize, run
 * on each appearance, sets the title, captions, credits and button text.
 */
#include "screens/settings/AboutViewController.h"

#include <cstdio>

#include <QGridLayout>
#include <QVBoxLayout>

#include "app/services/StoreRating.h"
#include "foundation/Localization.h"
#include "foundation/Time.h"
#include "platform/AppInfo.h"
#include "platform/AppSettings.h"
#include "screens/DisplayedMenu.h"
#include "screens/settings/WrappedText.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ViewHelpers.h"
#include "ui/kit/Image.h"
#include "ui/kit/ImageView.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// The picture is a fixed square of this size; viewDidLoad rounds its corners with radius 40.
constexpr int kPictureSize = 120;

// Sets the font's point size and weight. Only labels with wrap true go through keepWrappedHeight;
// the grid's captions pass false.
Label* textLabel(QWidget* parent, double points, bool bold = false, bool wrap = true) {
    auto* label = new Label(parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    if (wrap) keepWrappedHeight(label);
    return label;
}

} // namespace

AboutViewController::AboutViewController() = default;

std::string AboutViewController::clientIdText(std::uint64_t clientId) {
    char buffer[20];
    // A 64-bit value has at most 16 hex digits, so with the terminator it fits in the 20-byte
    // buffer; 4096 gives "1000".
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(clientId));
    return buffer;
}

std::string AboutViewController::versionText(const std::string& version, const std::string& build) {
    // With "2.3" and "45" this gives "2.3 (45)"; empty parts are kept as they are, so two empty
    // strings give " ()".
    return version + " (" + build + ")";
}

std::string AboutViewController::buildDateText(Date date) {
    return DateFormatter::withStyles(DateFormatter::Style::medium, DateFormatter::Style::none)->string(date);
}

QWidget* AboutViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    QWidget* content = makeColumn(&column);

    imageView = new ui::ImageView(ui::imageNamed("launchImage"), content);
    imageView->setFixedSize(kPictureSize, kPictureSize);
    imageView->setContentMode(ui::ContentMode::scaleAspectFit);
    column->addWidget(imageView, 0, Qt::AlignHCenter);

    appName = textLabel(content, 22, true);
    appName->setAlignment(Qt::AlignCenter);
    column->addWidget(appName);
    versionNumber = textLabel(content, 16);
    versionNumber->setAlignment(Qt::AlignCenter);
    column->addWidget(versionNumber);

    auto* table = new ui::View(content);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // Column 1 stretches, so the values take the width left after the captions.
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Each row puts a bold caption in column 0 and the value, reparented to the grid's widget, in
    // column 1. Both are top-aligned so a wrapped value starts level with its caption.
    auto addRow = [&](Label*& caption, Label* value) {
        caption = textLabel(table, 16, true, false);
        grid->addWidget(caption, row, 0, Qt::AlignTop | Qt::AlignLeft);
        value->setParent(table);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
    };
    // A credit: the caption, and its text under it across the page.
    auto addCredit = [&](Label*& caption, Label* value) {
        caption = textLabel(table, 16, true, false);
        // A credit takes two grid rows, each spanning both columns. After the three plain rows (0
        // to 2), the credits sit in rows 3-4, 5-6 and 7-8.
        grid->addWidget(caption, row++, 0, 1, 2, Qt::AlignTop | Qt::AlignLeft);
        value->setParent(table);
        grid->addWidget(value, row++, 0, 1, 2, Qt::AlignTop);
    };
    versionValue_ = textLabel(table, 16);
    addRow(versionLabel, versionValue_);
    dateValue = textLabel(table, 16);
    addRow(dateLabel, dateValue);
    clientIdValue = textLabel(table, 16);
    // Selectable so the id can be copied from the page.
    clientIdValue->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow(clientIdLabel, clientIdValue);
    programmerValue_ = textLabel(table, 16);
    addCredit(programmerLabel, programmerValue_);
    artValue_ = textLabel(table, 16);
    addCredit(artLabel, artValue_);
    miscellaneousValue_ = textLabel(table, 16);
    addCredit(miscellaneousLabel, miscellaneousValue_);
    column->addWidget(table);

    rateButton = new Button(content);
    rateButton->addAction(ui::ControlEvent::touchUpInside, [this] { rateButtonTapped(); });
    column->addWidget(rateButton, 0, Qt::AlignHCenter);
    return content;
}

void AboutViewController::viewDidLoad() {
    SettingsSubScreenViewController::viewDidLoad();
    setCornerRadius(imageView, 40);
    imageView->setClipsToBounds(true);
    appName->setText(AppInfo::appFullName());
    const std::string version = versionText(AppInfo::appVersion(), AppInfo::appBuild());
    versionNumber->setText(version);
    versionValue_->setText(version);
    clientIdLabel->setText(localizedString("Client"));
    // Without a stored client id the value stays empty.
    if (appSettings().clientId) clientIdValue->setText(clientIdText(*appSettings().clientId));
    dateLabel->setText(localizedString("Date"));
    dateValue->setText(buildDateText(buildDate()));
    rateButton->setTitle(localizedString("Rate Our App"));
}

void AboutViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    localize();
}

void AboutViewController::localize() {
    setTitle(localizedString("About"));
    // The title is set first because the labels below exist only once the view is loaded.
    if (!isViewLoaded()) return;
    versionLabel->setText(localizedString("Version"));
    dateLabel->setText(localizedString("Date"));
    programmerLabel->setText(localizedString("Programmer"));
    artLabel->setText(localizedString("Art"));
    miscellaneousLabel->setText(localizedString("Miscellaneous"));
    clientIdLabel->setText(localizedString("Client"));
    rateButton->setTitle(localizedString("Rate Our App"));
    // The credits also come from the translation table, so they follow the language like the
    // captions.
    programmerValue_->setText(localizedString("The Orvella developers"));
    artValue_->setText(localizedString("$ABOUT_ART_CREDITS"));
    miscellaneousValue_->setText(localizedString("$ABOUT_DATA_CREDITS"));
}

void AboutViewController::done() {
    dismissDisplayedMenu();
}

void AboutViewController::rateButtonTapped() {
    StoreRating::requestReview();
}

} // namespace orvella
