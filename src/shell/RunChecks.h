#pragma once
// The test and benchmark modes of the command line: the frame log, the first frame's time, the walk
// through the menus, the frame timing and the timed run with its still-sky CPU figure.

namespace orvella {

class AppDelegate;
struct LaunchOptions;

// Reads the process's start time now, so that the run checks' times count from the launch even when the
// start cannot be read later (they then count from this call).
void markLaunchTime();

// The checks and measurements of the command line (first frame, the walk through the menus, the frame
// timing, a timed end).
void installRunChecks(const LaunchOptions& options, AppDelegate& delegate);

} // namespace orvella
