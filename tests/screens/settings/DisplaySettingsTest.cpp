// The display settings bound to the sky view: every switch and slider against its sky view field and
// saved key (defaults with nothing saved, the change written at once, the key written by the sky view's
// save and read back at the next start); the Telrad row on the renderer's options, never saved; the
// constellation figure sets; the deep-sky catalogue filter; the map mode and the info bar screens; and
// every screen grabbed in both palettes.

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "../ScreensTestSupport.h"
#include "SettingsTestSupport.h"
#include "app/SkyViewController.h"
#include "gpu/HeadlessContext.h"
#include "platform/DefaultsAccess.h"
#include "platform/Settings.h"
#include "platform/Translate.h"
#include "platform/UserDefaults.h"
#include "screens/settings/ConstellationsSettingsViewController.h"
#include "screens/settings/DeepSkyObjectCatalogSettings.h"
#include "screens/settings/DeepSkySettingsViewController.h"
#include "screens/settings/GridSettingsViewController.h"
#include "screens/settings/InfoSettingsViewController.h"
#include "screens/settings/ModeSettingsViewController.h"
#include "screens/settings/PlanetSettingsViewController.h"
#include "screens/settings/StarsSettingsViewController.h"
#include "sky/Constellation.h"
#include "sky/Star.h"
#include "ui/Label.h"
#include "ui/LabeledSwitch.h"
#include "ui/kit/Button.h"
#include "ui/kit/Label.h"
#include "ui/kit/Slider.h"
#include "ui/kit/StackView.h"
#include "ui/kit/Switch.h"
#include "ui/kit/TableView.h"
#include "ui/kit/View.h"

using namespace orvella;
using namespace orvella::test;

namespace {

// A fresh documents folder, English texts and a sky view that has loaded its settings from it.
class DisplaySettings : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        Translate::setup();
        Translate::setLanguage("en");
        sky = startSky();
    }
    void TearDown() override { SkyViewController::setShared(nullptr); }

    // A new sky view, as at a start, reading the saved settings.
    static std::shared_ptr<SkyViewController> startSky() {
        auto controller = std::make_shared<SkyViewController>(false);
        controller->nowJulianDate = [] { return 2460000.5; };
        controller->mediaTime = [] { return 0.0; };
        SkyViewController::setShared(controller);
        controller->loadSettings();
        return controller;
    }

    TempHome home;
    std::shared_ptr<SkyViewController> sky;
};

using Make = std::function<std::shared_ptr<ui::ViewController>()>;
template <typename T> Make make() {
    return [] { return std::make_shared<T>(); };
}
template <typename T> T& as(ui::ViewController& screen) {
    return dynamic_cast<T&>(screen);
}

struct SwitchBinding {
    const char* key;
    bool byDefault;
    Make screen;
    std::function<ui::Switch*(ui::ViewController&)> control;
    bool SkyViewController::*field;
};

struct SliderBinding {
    const char* key;
    double byDefault;
    Make screen;
    std::function<ui::Slider*(ui::ViewController&)> control;
    double SkyViewController::*field;
};

ui::Switch* gridRow(ui::ViewController& s, LabeledSwitch* GridSettingsViewController::*row) {
    return (as<GridSettingsViewController>(s).*row)->switch_();
}

const std::vector<SwitchBinding>& switchBindings() {
    using C = ConstellationsSettingsViewController;
    using G = GridSettingsViewController;
    using D = DeepSkySettingsViewController;
    static const std::vector<SwitchBinding> bindings = {
        {"starLabelsFlag", true, make<StarsSettingsViewController>(),
         [](auto& s) { return as<StarsSettingsViewController>(s).starLabelsSwitch; },
         &SkyViewController::starLabelsFlag},
        {"planetLabelsFlag", true, make<PlanetSettingsViewController>(),
         [](auto& s) { return as<PlanetSettingsViewController>(s).labelsSwitch; },
         &SkyViewController::planetLabelsFlag},
        {"deepSkyAbstractFlag", false, make<D>(), [](auto& s) { return as<D>(s).symbolSwitch; },
         &SkyViewController::deepSkyAbstractFlag},
        {"deepSkyRealisticFlag", true, make<D>(), [](auto& s) { return as<D>(s).pictureSwitch; },
         &SkyViewController::deepSkyRealisticFlag},
        {"deepSkyObjectNames", true, make<D>(), [](auto& s) { return as<D>(s).namesSwitch; },
         &SkyViewController::deepSkyObjectNames},
        {"constellationLinesFlag", true, make<C>(), [](auto& s) { return as<C>(s).linesSwitch; },
         &SkyViewController::constellationLinesFlag},
        {"constellationLabelsFlag", true, make<C>(), [](auto& s) { return as<C>(s).namesSwitch; },
         &SkyViewController::constellationLabelsFlag},
        // On by default for English (and Portuguese) texts.
        {"latinConstellationNamesFlag", true, make<C>(), [](auto& s) { return as<C>(s).latinNamesSwitch; },
         &SkyViewController::latinConstellationNamesFlag},
        {"constellationArtFlag", true, make<C>(), [](auto& s) { return as<C>(s).artSwitch; },
         &SkyViewController::constellationArtFlag},
        {"constellationBoundariesFlag", false, make<C>(), [](auto& s) { return as<C>(s).boundaries; },
         &SkyViewController::constellationBoundariesFlag},
        {"equatorialGridFlag", true, make<G>(), [](auto& s) { return gridRow(s, &G::celestialGridSwitch); },
         &SkyViewController::equatorialGridFlag},
        {"eclipticGridFlag", false, make<G>(), [](auto& s) { return gridRow(s, &G::eclipticGridSwitch); },
         &SkyViewController::eclipticGridFlag},
        {"galacticGridFlag", false, make<G>(), [](auto& s) { return gridRow(s, &G::galacticGridSwitch); },
         &SkyViewController::galacticGridFlag},
        {"altazimuthalGridFlag", false, make<G>(), [](auto& s) { return gridRow(s, &G::altazGridSwitch); },
         &SkyViewController::altazimuthalGridFlag},
        {"eclipticFlag", true, make<G>(), [](auto& s) { return gridRow(s, &G::eclipticSwitch); },
         &SkyViewController::eclipticFlag},
    };
    return bindings;
}

} // namespace

TEST_F(DisplaySettings, EverySwitchWritesItsSkyViewFieldAndItsKey) {
    Constellation::setHaveTextures(true); // the artwork row is shown
    for (const SwitchBinding& b : switchBindings()) {
        SCOPED_TRACE(b.key);
        // Nothing saved: the screen shows the default.
        EXPECT_FALSE(UserDefaults::standard().object(b.key));
        EXPECT_EQ(sky.get()->*b.field, b.byDefault);
        auto screen = b.screen();
        screen->view()->resize(380, 700);
        appear(*screen);
        ui::Switch* control = b.control(*screen);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->isOn(), b.byDefault);

        // A flip writes the field at once, and nothing else.
        control->click();
        EXPECT_EQ(control->isOn(), !b.byDefault);
        EXPECT_EQ(sky.get()->*b.field, !b.byDefault);
        EXPECT_FALSE(UserDefaults::standard().object(b.key));

        // The sky view saves it; the next start reads it back, and the screen shows it.
        sky->saveSettings();
        EXPECT_EQ(userDefaultsBool(b.key), !b.byDefault);
        sky = startSky();
        EXPECT_EQ(sky.get()->*b.field, !b.byDefault);
        disappear(*screen);
        appear(*screen);
        EXPECT_EQ(control->isOn(), !b.byDefault);
        // The sky view saved every key: back to a first start for the next binding.
        UserDefaults::standard().removeDomain();
        sky = startSky();
    }
}

TEST_F(DisplaySettings, EverySliderWritesItsSkyViewFieldAndItsKey) {
    const std::vector<SliderBinding> bindings = {
        {"starLimitingMagnitudeParameter", 1.0, make<StarsSettingsViewController>(),
         [](auto& s) { return as<StarsSettingsViewController>(s).starsSlider; },
         &SkyViewController::starLimitingMagnitudeParameter},
        {"deepSkyLimitingMagnitudeParameter", 0.0, make<DeepSkySettingsViewController>(),
         [](auto& s) { return as<DeepSkySettingsViewController>(s).limitingMagnitudeSlider; },
         &SkyViewController::deepSkyLimitingMagnitudeParameter},
    };
    for (const SliderBinding& b : bindings) {
        SCOPED_TRACE(b.key);
        EXPECT_FALSE(UserDefaults::standard().object(b.key));
        EXPECT_EQ(sky.get()->*b.field, b.byDefault);
        auto screen = b.screen();
        screen->view()->resize(380, 700);
        appear(*screen);
        ui::Slider* control = b.control(*screen);
        ASSERT_TRUE(control);
        EXPECT_FLOAT_EQ(control->value(), float(b.byDefault));

        // A drag to 2.5 magnitudes writes the slider's value (widened) at once.
        control->userMovedTo(control->positionOf(2.5f));
        EXPECT_NEAR(control->value(), 2.5, 0.05);
        EXPECT_EQ(sky.get()->*b.field, double(control->value()));
        EXPECT_FALSE(UserDefaults::standard().object(b.key));
        const double chosen = sky.get()->*b.field;

        sky->saveSettings();
        EXPECT_EQ(userDefaultsDouble(b.key), chosen);
        sky = startSky();
        EXPECT_EQ(sky.get()->*b.field, chosen);
        disappear(*screen);
        appear(*screen);
        EXPECT_EQ(control->value(), float(chosen));
        UserDefaults::standard().removeDomain();
        sky = startSky();
    }
}

TEST_F(DisplaySettings, ScreensShowTheSkyViewsCurrentValuesEachTimeTheyAppear) {
    auto screen = std::make_shared<DeepSkySettingsViewController>();
    screen->view()->resize(380, 700);
    appear(*screen);
    EXPECT_FALSE(screen->symbolSwitch->isOn());
    disappear(*screen);
    // A bookmark (or anything else) changes the sky view while the screen is in the stack.
    sky->deepSkyAbstractFlag = true;
    sky->deepSkyLimitingMagnitudeParameter = -1.5;
    appear(*screen);
    EXPECT_TRUE(screen->symbolSwitch->isOn());
    EXPECT_FLOAT_EQ(screen->limitingMagnitudeSlider->value(), -1.5f);
    EXPECT_EQ(screen->title(), "Deep Sky"); // the key "Deep SKy" reads "Deep Sky" in English

    // A tap on a switch inside the scrolling page flips it at once.
    ui::Switch* names = screen->namesSwitch;
    const QPointF centre(names->width() / 2.0, names->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, names->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(names, &event);
    }
    EXPECT_FALSE(names->isOn());
    EXPECT_FALSE(sky->deepSkyObjectNames);
}

TEST_F(DisplaySettings, TelradIsARendererOptionThatIsNeverSaved) {
    auto screen = std::make_shared<GridSettingsViewController>();
    screen->view()->resize(380, 700);
    appear(*screen);
    // The rows in order, titled.
    std::vector<std::string> titles;
    for (QWidget* row : screen->switchStack->arrangedSubviews())
        titles.push_back(dynamic_cast<LabeledSwitch*>(row)->label()->text());
    EXPECT_EQ(titles, (std::vector<std::string>{"Equatorial", "Ecliptic", "Galactic", "Altazimuthal",
                                                "Ecliptic Line", "Telrad"}));
    // Without a renderer the row writes nothing and shows off.
    EXPECT_FALSE(screen->telradSwitch->switch_()->isOn());
    screen->telradSwitch->switch_()->click();
    disappear(*screen);
    appear(*screen);
    EXPECT_FALSE(screen->telradSwitch->switch_()->isOn());

    try {
        gpu::HeadlessContext::shared();
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no headless GL context: " << e.what();
    }
    sky->setupMetal();
    ASSERT_TRUE(sky->renderer);
    EXPECT_FALSE(sky->renderer->options.shouldRenderTelrad);
    screen->telradSwitch->switch_()->click();
    EXPECT_TRUE(sky->renderer->options.shouldRenderTelrad);
    // The per-frame copy of the sky view's fields leaves it alone; the screen shows it when reopened.
    sky->updateMetalRenderSettings();
    EXPECT_TRUE(sky->renderer->options.shouldRenderTelrad);
    disappear(*screen);
    appear(*screen);
    EXPECT_TRUE(screen->telradSwitch->switch_()->isOn());
    // Saving writes no key for it, so the next start has it off.
    sky->saveSettings();
    const std::string saved = readTextFile(UserDefaults::standard().filePath());
    EXPECT_NE(saved.find("equatorialGridFlag"), std::string::npos);
    EXPECT_EQ(saved.find("elrad"), std::string::npos) << saved;
    sky->renderer.reset();
}

TEST_F(DisplaySettings, ConstellationStyleReloadsTheFiguresAndDropsOnlyAConstellationSelection) {
    Constellation::setLinesStyle(ConstellationLineStyle::vintor);
    Constellation::loadConstellations();
    ASSERT_FALSE(Constellation::constellations().empty());
    auto screen = std::make_shared<ConstellationsSettingsViewController>();
    screen->view()->resize(380, 800);
    appear(*screen);
    EXPECT_EQ(screen->originalNamesLabel->text(), "Latin Names");
    EXPECT_EQ(screen->tableView->indexPathForSelectedRow(), (ui::IndexPath{0, 0}));

    // A constellation is selected: choosing the Chinese figures reloads them and clears the selection.
    ConstellationPtr selected = Constellation::constellations().front();
    sky->setSelectedObject(selected);
    screen->tableView->userSelectedRow({0, 3});
    EXPECT_EQ(Constellation::linesStyle(), ConstellationLineStyle::chinese);
    EXPECT_EQ(sky->selectedObject(), nullptr);
    ASSERT_FALSE(Constellation::constellations().empty());
    EXPECT_NE(Constellation::constellations().front(), selected); // a new list
    EXPECT_EQ(screen->originalNamesLabel->text(), "Chinese Names");

    // A star stays selected through the next change; the caption goes back to Latin names.
    auto star = std::make_shared<Star>();
    sky->setSelectedObject(star);
    ConstellationPtr chineseFirst = Constellation::constellations().front();
    screen->tableView->userSelectedRow({0, 2});
    EXPECT_EQ(Constellation::linesStyle(), ConstellationLineStyle::classic);
    EXPECT_EQ(sky->selectedObject(), star);
    EXPECT_EQ(screen->originalNamesLabel->text(), "Latin Names");
    EXPECT_NE(Constellation::constellations().front(), chineseFirst);

    // The style in force, chosen again, reloads all the same.
    ConstellationPtr classicFirst = Constellation::constellations().front();
    screen->tableView->userSelectedRow({0, 2});
    EXPECT_NE(Constellation::constellations().front(), classicFirst);
    // The style is saved by the object model, under its key.
    Constellation::saveSettings();
    EXPECT_EQ(userDefaultsInteger("constellationLinesStyle"), 2);

    // Without artwork the artwork row is absent and its field keeps its value.
    Constellation::setHaveTextures(false);
    sky->constellationArtFlag = false;
    disappear(*screen);
    appear(*screen);
    EXPECT_TRUE(screen->artRow->isHidden());
    EXPECT_FALSE(sky->constellationArtFlag);
    Constellation::setHaveTextures(true);
    disappear(*screen);
    appear(*screen);
    EXPECT_FALSE(screen->artRow->isHidden());

    // The style titles, in raw order.
    std::vector<std::string> styles;
    for (int row = 0; row < 4; ++row)
        styles.push_back(screen->tableView->cellForRow({0, row})->textLabel()->text());
    EXPECT_EQ(styles, (std::vector<std::string>{"Vintor", "Quelmark", "Classic", "Chinese"}));
    Constellation::setLinesStyle(ConstellationLineStyle::vintor);
    Constellation::loadConstellations();
}

TEST_F(DisplaySettings, DeepSkyFilterStoresTheCatalogueCodes) {
    filterCatalog.reset();
    auto screen = std::make_shared<DeepSkyObjectCatalogSettings>();
    screen->view()->resize(380, 700);
    appear(*screen);
    EXPECT_EQ(screen->title(), "Deep Sky Objects");
    auto ticked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < screen->tableView->numberOfRows(0); ++row)
            if (screen->tableView->cellForRow({0, row})->accessoryType() == ui::CellAccessory::checkmark)
                rows.push_back(row);
        return rows;
    };
    ASSERT_EQ(screen->tableView->numberOfRows(0), 10);
    EXPECT_EQ(ticked(), std::vector<int>{0}); // "All" with no filter

    const std::vector<std::pair<const char*, std::optional<std::string>>> rows = {
        {"All", std::nullopt},  {"Messier", "M"},
        {"NGC", "NGC"},         {"IC", "IC"},
        {"PGC", "PGC"},         {"LBN", "LBN"},
        {"LDN", "LDN"},         {"Collinder", "Collinder"},
        {"Melotte", "Melotte"}, {"Sharpless", "Sharpless"}};
    for (int row = 9; row >= 0; --row) {
        SCOPED_TRACE(rows[std::size_t(row)].first);
        EXPECT_EQ(screen->tableView->cellForRow({0, row})->textLabel()->text(), rows[std::size_t(row)].first);
        screen->tableView->userSelectedRow({0, row});
        EXPECT_EQ(filterCatalog, rows[std::size_t(row)].second);
        EXPECT_EQ(ticked(), std::vector<int>{row});
        // The application's flags store it with the code (and remove the key for "All").
        Settings::shared().write();
        if (rows[std::size_t(row)].second)
            EXPECT_EQ(UserDefaults::standard().stringValue("filterCatalog"), rows[std::size_t(row)].second);
        else
            EXPECT_FALSE(UserDefaults::standard().object("filterCatalog"));
    }
    // A saved code of no row ticks nothing until a row is chosen.
    filterCatalog = "Abell";
    screen->tableView->reloadData();
    EXPECT_TRUE(ticked().empty());
    screen->tableView->userSelectedRow({0, 1});
    EXPECT_EQ(filterCatalog, "M");
    filterCatalog.reset();
}

TEST_F(DisplaySettings, ModePanelsMarkTheModeAndSwitchTheSkyView) {
    auto screen = std::make_shared<ModeSettingsViewController>();
    screen->view()->resize(380, 700);
    appear(*screen);
    auto marked = [&] {
        std::vector<int> tags;
        for (ui::View* panel : screen->panels())
            if (panel->backgroundColor() && panel->backgroundColor()->alpha() == 255)
                tags.push_back(ModeSettingsViewController::tagOf(panel));
        return tags;
    };
    EXPECT_EQ(marked(), std::vector<int>{0});
    EXPECT_NE(QString::fromStdString(screen->wholeLabel->text()).indexOf("Whole Sky Map"), -1)
        << screen->wholeLabel->text();
    EXPECT_EQ(*screen->planetariumView->backgroundColor(), QColor(0x28, 0x28, 0x36));
    EXPECT_EQ(screen->title(), "Mode");

    // Tapping the 3D panel marks it and puts the sky view in 3D with a 30-degree field.
    auto* button = screen->threeDView->findChild<ui::Button*>();
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(marked(), std::vector<int>{2});
    EXPECT_EQ(sky->mapMode(), MapMode::threeD);
    EXPECT_NEAR(sky->camera.fieldOfView, M_PI / 6, 1e-12);

    // Another change of the mode (a bookmark) shows when the screen next appears.
    disappear(*screen);
    sky->setMapMode(MapMode::wholeMap);
    appear(*screen);
    EXPECT_EQ(marked(), std::vector<int>{1});
    screen->planetariumView->findChild<ui::Button*>()->click();
    EXPECT_EQ(sky->mapMode(), MapMode::planetarium);
    EXPECT_EQ(marked(), std::vector<int>{0});
}

TEST_F(DisplaySettings, InfoBarChoiceIsShownAndStored) {
    std::int64_t barMode = 1;
    std::vector<std::int64_t> shown;
    InfoSettingsViewController::infoBar() = {[&] { return barMode; },
                                             [&](std::int64_t m) {
                                                 barMode = m;
                                                 shown.push_back(m);
                                             }};
    auto screen = std::make_shared<InfoSettingsViewController>();
    screen->view()->resize(380, 700);
    appear(*screen);
    EXPECT_EQ(screen->title(), "Head-up display");
    auto tickedRow = [&] {
        int found = -1;
        for (int row = 0; row < 6; ++row)
            if (screen->tableView->cellForRow({0, row})->accessoryType() == ui::CellAccessory::checkmark)
                found = found == -1 ? row : -2;
        return found;
    };
    EXPECT_EQ(tickedRow(), 1);
    std::vector<std::string> names;
    for (int row = 0; row < 6; ++row)
        names.push_back(screen->tableView->cellForRow({0, row})->textLabel()->text());
    EXPECT_EQ(names, (std::vector<std::string>{"None", "Time", "Location", "Equatorial", "Altazimuthal",
                                               "Frame rate"}));

    screen->tableView->userSelectedRow({0, 0});
    EXPECT_EQ(shown, std::vector<std::int64_t>{0});
    EXPECT_EQ(userDefaultsInteger("infoBarMode"), 0);
    EXPECT_EQ(tickedRow(), 0);
    screen->tableView->userSelectedRow({0, 5});
    EXPECT_EQ(shown, (std::vector<std::int64_t>{0, 5}));
    EXPECT_EQ(userDefaultsInteger("infoBarMode"), 5);
    EXPECT_EQ(tickedRow(), 5);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
    grabInBothPalettes(screen, "settings-infoBar");
    InfoSettingsViewController::infoBar() = {};
}

TEST_F(DisplaySettings, EveryScreenGrabbedInBothPalettes) {
    Constellation::loadConstellations();
    Constellation::setHaveTextures(true);
    const std::vector<std::pair<std::string, Make>> screens = {
        {"settings-stars", make<StarsSettingsViewController>()},
        {"settings-planets", make<PlanetSettingsViewController>()},
        {"settings-deepSky", make<DeepSkySettingsViewController>()},
        {"settings-constellations", make<ConstellationsSettingsViewController>()},
        {"settings-grids", make<GridSettingsViewController>()},
        {"settings-mode", make<ModeSettingsViewController>()},
        {"settings-deepSkyCatalog", make<DeepSkyObjectCatalogSettings>()},
    };
    for (const auto& [name, screen] : screens)
        grabInBothPalettes(screen(), name);
}
