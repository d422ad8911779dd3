#pragma once
// The kernel's own word that memory is short: a pressure-stall trigger (Linux PSI). A trigger such as
// "some 150000 2000000" written to /proc/pressure/memory asks the kernel to mark the file with POLLPRI
// whenever tasks have stalled on memory for 150 ms within a 2 s window; each mark is one warning. This
// needs no service on the desktop. Unprivileged users may only use windows that are multiples of 2 s
// (older kernels refuse them any trigger); where the file is missing or the trigger is refused, the
// source stays off and says so in one informational log line.

#include <atomic>
#include <string>
#include <thread>

#include "platform/MemoryWarningSource.h"

namespace orvella {

class PressureStallTrigger : public MemoryWarningSource {
public:
    // Opens the pressure file for reading and writing, not blocking, closed on exec: a descriptor, or -1
    // with errno set. A stand-in gives any descriptor that is marked with POLLPRI at each event.
    using Opener = std::function<int()>;

    static constexpr const char* kMemoryFile = "/proc/pressure/memory";
    // 150 ms of stall within 2 s: a shortage that the user feels, not the odd page reclaimed.
    static constexpr const char* kMemoryTrigger = "some 150000 2000000";

    // The trigger `trigger` on the pressure file `file`, which `open` opens (by default, the file itself).
    PressureStallTrigger(std::string file, std::string trigger, Opener open = {});
    // The program's: the memory trigger on the memory pressure file, opened as installed below.
    static std::unique_ptr<PressureStallTrigger> memory();
    // How the program opens the memory pressure file from now on ({}: the file itself); gives the one
    // before.
    static Opener setMemoryFileOpener(Opener open);

    ~PressureStallTrigger() override;
    PressureStallTrigger(const PressureStallTrigger&) = delete;
    PressureStallTrigger& operator=(const PressureStallTrigger&) = delete;

    // Opens the file and writes the trigger; a thread of the source's own then reports each event.
    void start(Handler warned) override;
    // Whether the trigger is set and watched.
    bool on() const { return watching_; }

private:
    void stop();
    void watch(Handler warned);

    std::string file_;
    std::string trigger_;
    Opener open_;
    int descriptor_ = -1;
    int poller_ = -1;
    int wake_ = -1; // an eventfd that ends the watch
    std::atomic<bool> watching_ = false;
    std::thread watcher_;
};

} // namespace orvella
