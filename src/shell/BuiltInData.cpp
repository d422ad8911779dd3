/*
 * Checks the bundle's folder first and then each catalogue in turn, stopping at the first problem
 * found. It also names a catalogue from its file name, turns a problem into the user's message,
 * and sends that message to the log and standard error, and to a modal box for window runs.
 */
#include "shell/BuiltInData.h"

#include <filesystem>
#include <iostream>

#include <QMessageBox>

#include "catalog/FixedObjectDatabase.h"
#include "catalog/StarDatabase.h"
#include "foundation/Bundle.h"
#include "foundation/Logger.h"

namespace orvella {

std::optional<BuiltInDataProblem> problemWithBuiltInData() {
    const std::filesystem::path folder = resourcesDirectory();
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be examined is reported as
    // missing, the same as one that is absent.
    if (!std::filesystem::is_directory(folder, ec))
        return BuiltInDataProblem{folder.string(), "data folder", "is missing"};
    struct Catalogue {
        const char* file;
        const char* what;
        std::optional<std::int64_t> version;
    };
    // The star catalogue is checked before the deep-sky one, and only the star catalogue is held
    // to a version.
    for (const Catalogue& c : {Catalogue{"stars.db", "star catalogue", StarDatabase::kVersion},
                               Catalogue{"dso.db", "deep-sky catalogue", std::nullopt}}) {
        const std::string path = (folder / c.file).string();
        if (auto problem = FixedObjectDatabase::problemWithFile(path, c.version))
            return BuiltInDataProblem{path, c.what, *problem};
    }
    return std::nullopt;
}

BuiltInDataProblem catalogueProblem(const std::string& path, const std::string& problem) {
    // Any file not named stars.db is reported as the deep-sky catalogue.
    const bool stars = std::filesystem::path(path).filename() == "stars.db";
    return {path, stars ? "star catalogue" : "deep-sky catalogue", problem};
}

std::string builtInDataMessage(const BuiltInDataProblem& p) {
    // For example, a problem P with /d/stars.db reads "Orvella's built-in star catalogue
    // /d/stars.db is damaged (P). Reinstall Orvella."
    const bool missing = p.problem == "is missing";
    std::string text =
        "Orvella's built-in " + p.what + " " + p.path + (missing ? " is missing" : " is damaged");
    if (!missing) text += " (" + p.problem + ")";
    text += ". Reinstall Orvella";
    // Only the data folder's message points to ORVELLA_RESOURCES.
    if (p.what == "data folder") text += ", or set ORVELLA_RESOURCES to the folder of its built-in data";
    return text + ".";
}

void showBuiltInDataProblem(const BuiltInDataProblem& problem, bool window) {
    const std::string text = builtInDataMessage(problem);
    ORV_LOG_ERROR(text);
    std::cerr << "orvella: " << text << std::endl;
    // Off-screen runs stop after the log and standard error. exec blocks until the user presses
    // OK.
    if (!window) return;
    QMessageBox box(QMessageBox::Critical, "Orvella", "Orvella cannot show the sky",
                    QMessageBox::StandardButton::Ok);
    box.setInformativeText(QString::fromStdString(text));
    box.exec();
}

} // namespace orvella
