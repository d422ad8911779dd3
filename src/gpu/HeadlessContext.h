#pragma once
// An OpenGL 4.5 core context without any window system: EGL on Mesa's surfaceless platform. Tests and
// command-line tools draw into off-screen render targets through it; no X server is needed.

#include <memory>

namespace orvella::gpu {

class Device;

class HeadlessContext {
public:
    // Creates the context, makes it current on this thread and registers its device as the system
    // default. Throws GpuError with the EGL error when any step fails.
    HeadlessContext();
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    // One context per process, made on first use (on the calling thread).
    static HeadlessContext& shared();

    void makeCurrent();
    const std::shared_ptr<Device>& device() const { return device_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::shared_ptr<Device> device_;
};

} // namespace orvella::gpu
