#pragma once
// The built-in data the program cannot run without: the bundle's folder and its star and deep-sky
// catalogues. A damaged or missing one is a broken installation, not a crash: the user is told which file
// it is (in an error window when there is a display, always on standard error) and the run ends with
// kBuiltInDataStatus, before the settings are read, so neither the crash flag nor the settings change.
// Damage the start-up check cannot see (a page read only later) is reported the same way when it is
// read: the catalogue then answers as an empty one and the run ends in order.

#include <optional>
#include <string>

namespace orvella {

struct BuiltInDataProblem {
    std::string path;    // the file or folder
    std::string what;    // "star catalogue", "deep-sky catalogue", "data folder"
    std::string problem; // "is missing", SQLite's message, ...
};

// The exit status of a run that ended on damaged or missing built-in data.
inline constexpr int kBuiltInDataStatus = 3;

// The first problem with the built-in data, reading what start-up reads of the catalogues; nothing when
// it is all there.
std::optional<BuiltInDataProblem> problemWithBuiltInData();

// A catalogue whose read failed while the program ran: the star catalogue or the deep-sky one by its name.
BuiltInDataProblem catalogueProblem(const std::string& path, const std::string& problem);

// The text for the user, naming the file.
std::string builtInDataMessage(const BuiltInDataProblem& problem);

// Tells the user: on standard error, and in a modal error window when `window` is true (needs the
// QApplication).
void showBuiltInDataProblem(const BuiltInDataProblem& problem, bool window);

} // namespace orvella
