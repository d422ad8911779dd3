/*
 * Builds the mode page as three stacked panels, each a full-size button beneath a rich-text label,
 * and ties every panel to a map mode through an integer tag. makeContentView creates the panels
 * once. update, run on each appearance, refills the texts through localize and then marks the
 * panel whose tag equals the sky view's current mode. A tap reads the tag back from the button,
 * marks that panel and asks the sky view to change mode. The tag property is the only link between
 * a widget and its mode.
 */
#include "screens/settings/ModeSettingsViewController.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "app/SkyViewController.h"
#include "foundation/Localization.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/View.h"

namespace orvella {

namespace {

// Name of the dynamic Qt property that holds a panel's or button's tag; makePanel writes it and
// tagOf reads it.
constexpr const char* kTagProperty = "orvellaTag";

struct Mode {
    const char* nameKey;
    const char* descriptionKey;
};

// Indexed by tag: 0 planetarium, 1 whole map, 2 3D. This matches the order of the makePanel calls
// and of the labels array in localize.
constexpr Mode kModes[3] = {
    {"$PLANETARIUM_MODE_NAME", "$PLANETARIUM_MODE_DESCRIPTION"},
    {"$WHOLE_MAP_MODE_NAME", "$WHOLE_MAP_MODE_DESCRIPTION"},
    {"$3D_MODE_NAME", "$3D_MODE_DESCRIPTION"},
};

// The name in bold over the description, both Helvetica 14 in "9a9a9a".
QString modeText(const Mode& mode) {
    // Escaping keeps a translation containing "<" or "&" from being read as markup by the
    // rich-text label.
    auto escaped = [](const char* key) {
        return QString::fromStdString(localizedString(key)).toHtmlEscaped();
    };
    return "<span style=\"font-family: Helvetica; font-size: 14pt; color: #9a9a9a;\"><b>" +
           escaped(mode.nameKey) + "</b><br>" + escaped(mode.descriptionKey) + "</span>";
}

} // namespace

ModeSettingsViewController::ModeSettingsViewController() = default;

int ModeSettingsViewController::tagOf(const QWidget* widget) {
    // A null widget, or one without the property, gives an invalid variant and so -1, which
    // matches no panel.
    const QVariant tag = widget ? widget->property(kTagProperty) : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

QWidget* ModeSettingsViewController::makeContentView() {
    QVBoxLayout* column = nullptr;
    ui::View* content = makeColumn(&column);
    column->setSpacing(10);
    auto makePanel = [&](int tag, ui::View*& panel, ui::Label*& label) {
        panel = new ui::View(content);
        // selectButtonWithTag compares this panel tag when it marks the current mode.
        panel->setProperty(kTagProperty, tag);
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        // The whole panel is the button; the label lies over it and lets the touches through.
        auto* button = new ui::Button(panel);
        // The button carries the tag as well, because buttonTapped receives the button and not its
        // panel.
        button->setProperty(kTagProperty, tag);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // the label sets the size
        button->addAction(ui::ControlEvent::touchUpInside, [this, button] { buttonTapped(*button); });
        label = new ui::Label(panel);
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setContentsMargins(12, 10, 12, 10);
        // Lets clicks pass through the label to the button in the same grid cell.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        grid->addWidget(button, 0, 0);
        // Both widgets share cell (0, 0), so they overlap; the label is added last and lies on
        // top.
        grid->addWidget(label, 0, 0);
        column->addWidget(panel);
    };
    makePanel(0, planetariumView, planetariumLabel);
    makePanel(1, wholeView, wholeLabel);
    makePanel(2, threeDView, threeDLabel);
    return content;
}

void ModeSettingsViewController::viewWillAppear(bool animated) {
    SettingsSubScreenViewController::viewWillAppear(animated);
    update();
}

void ModeSettingsViewController::localize() {
    setTitle(localizedString("Mode"));
    const std::array<ui::Label*, 3> labels{planetariumLabel, wholeLabel, threeDLabel};
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->QLabel::setText(modeText(kModes[i]));
}

void ModeSettingsViewController::update() {
    localize();
    // The mode's underlying value is used as the tag, so the enum order must match kModes and the
    // panel tags. For example, wholeMap gives 1, which marks wholeView.
    selectButtonWithTag(int(SkyViewController::shared()->mapMode()));
}

void ModeSettingsViewController::selectButtonWithTag(int tag) {
    for (ui::View* panel : panels())
        panel->setBackgroundColor(tagOf(panel) == tag ? QColor(0x28, 0x28, 0x36) : QColor(0, 0, 0, 0));
}

void ModeSettingsViewController::buttonTapped(const QWidget& sender) {
    const int tag = tagOf(&sender);
    selectButtonWithTag(tag);
    // Any tag other than 1 or 2, including -1 from an unknown sender, falls back to the
    // planetarium.
    const MapMode mode = tag == 2 ? MapMode::threeD : tag == 1 ? MapMode::wholeMap : MapMode::planetarium;
    SkyViewController::shared()->changeMapMode(mode);
}

} // namespace orvella
