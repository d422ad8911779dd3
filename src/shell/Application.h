#pragma once
// The program: reads the command line, installs the services the libraries expect (main queue, local
// notification centre, the object model's hooks), and either opens the window or, with no display or
// with --snapshot, runs the same start-up off-screen and writes a PNG of the live sky.

#include <optional>
#include <string>
#include <vector>

namespace orvella {

class AppDelegate;

struct LaunchOptions {
    // Write a PNG of the sky for the current time and place to this file, then end.
    std::optional<std::string> snapshotPath;
    // Size of the window or the snapshot, in pixels (0: the default).
    int width = 0;
    int height = 0;
    // Checks and measurements (the tests and the benchmark script use them).
    bool quitAfterFirstFrame = false; // end once the sky's first frame is drawn
    bool uiCheck = false;             // first frame, each menu, the time panel, then quit
    double runSeconds = 0;            // end after this many seconds of running
    int measureFrames = 0;            // redraw continuously and report the mean frame time of this many
    bool frameLog = false;            // a line for each paint of the sky, the clock held at the launch
    bool help = false;
    bool version = false;
    bool verbose = false; // every log line, not only warnings and errors
};

// One command-line option: what the help says of it and what the parser takes.
struct LaunchOption {
    const char* name;      // "--snapshot"
    const char* shortName; // "-h", or ""
    const char* argument;  // the value's name in the help ("FILE"), or "" for a switch
    const char* example;   // a value the parser takes, or "" for a switch
    const char* help;
};
// Every option, in the help's order. The parser takes no other.
const std::vector<LaunchOption>& launchOptionTable();

// Nothing, and the reason naming the argument, for an unknown option or a bad value.
std::optional<LaunchOptions> parseLaunchOptions(const std::vector<std::string>& arguments,
                                                std::string* error);
// The help: every option and environment variable, one line each.
std::string launchUsage();
// "Orvella" and the version, one line.
std::string launchVersion();

// Services every run needs before start-up: the main queue on Qt's event loop, the local notification
// centre (due notifications go to the log until a desktop presenter is installed), the object model's
// details screens, and the desktop's low-memory warnings (GLib's memory monitor) posted as the
// application's memory warning. Needs the QApplication.
void installBaseServices();

// Start-up's own threads ended, whenever the run ends: a set-up that started is let finish (or give up,
// once the end of the run was announced), and the work start-up began on threads of its own (the graphics
// driver's warm-up, the first view's read-ahead) is waited for. Needs the event loop's thread.
void endStartUp();

// The end of a window run once its event loop is over, whenever the quit came: start-up's threads end
// (endStartUp), running animations end, and the delegate (deleted here) and the sky composition go.
void endWindowRun(AppDelegate* delegate);

// The end of every run, before static destruction: the stores write what still waits for the event loop
// (the pending notifications), the notification centre goes and memory warnings are no longer heard.
void finishRun();
// Takes the documents folder for this run (one run per folder): 0 when this run holds it, else the exit
// status after saying why on the terminal: kAlreadyRunningStatus ("Orvella is already running with this
// folder") when another run holds it, kCannotLockStatus (naming the lock file) when neither the folder
// nor its lock file can be locked, so that no run could tell whether another one uses it. Once held, the
// temporaries that interrupted writes of earlier runs left beside the program's own files
// (DocumentsFiles.h) are removed, however fresh, and logged; a start refused removes nothing.
int holdDocumentsFolder();
// The exit status of a start that cannot lock its folder.
constexpr int kCannotLockStatus = 1;
// The exit status of a start that found its folder in use.
constexpr int kAlreadyRunningStatus = 4;

// Whether a window system is there to open a window on.
bool hasDisplay();

// The whole program; returns the process's exit status.
int orvellaMain(int argc, char** argv);

} // namespace orvella
