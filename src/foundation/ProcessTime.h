#pragma once
// The processor time this process has used, for the run checks and the benchmarks that report what a
// still sky costs.

#include <ctime>

namespace orvella {

// Seconds of processor time used so far by the whole process (all its threads).
inline double processCpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace orvella
