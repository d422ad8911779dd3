#pragma once
// The GPU device: the factory of every GPU object, bound to the OpenGL context that is current on the
// calling thread. One device per context; all of its objects are used on that context's thread.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gpu/Buffer.h"
#include "gpu/GpuTypes.h"
#include "gpu/Library.h"
#include "gpu/RenderPipelineState.h"
#include "gpu/Texture.h"

namespace orvella::gpu {

class CommandQueue;

class Device {
public:
    // Needs a current OpenGL 4.5 core context; throws GpuError otherwise.
    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device that the windowing side (the sky view's GL widget or a headless context) registered;
    // nothing before one was registered.
    static std::shared_ptr<Device> systemDefault();
    static void setSystemDefault(std::shared_ptr<Device> device);
    // Called by the windowing side just before it destroys the context: GPU objects released later
    // (caches torn down at exit) then leave the GL alone.
    static void contextWillBeDestroyed();

    // "llvmpipe (LLVM 15.0.6, 256 bits)" and the like.
    const std::string& name() const { return name_; }
    // Whether the renderer is a rasteriser running on the CPU (Mesa's llvmpipe, softpipe or swrast).
    bool isSoftwareRasterizer() const;

    std::shared_ptr<Buffer> makeBuffer(const void* bytes, std::size_t length);
    std::shared_ptr<Buffer> makeBuffer(std::size_t length) { return makeBuffer(nullptr, length); }
    std::shared_ptr<Texture> makeTexture(const TextureDescriptor& descriptor);
    std::shared_ptr<SamplerState> makeSamplerState(const SamplerDescriptor& descriptor);
    std::shared_ptr<DepthStencilState> makeDepthStencilState(const DepthStencilDescriptor& descriptor);
    // Compiles and links the shader pair (each variant once per device) and makes the state. Throws
    // GpuError with the compiler's log on failure.
    std::shared_ptr<RenderPipelineState> makeRenderPipelineState(const RenderPipelineDescriptor& descriptor);
    std::shared_ptr<CommandQueue> makeCommandQueue();

    // Number of distinct linked programs (shader pair and constants) made so far.
    std::size_t programCount() const { return programs_.size(); }

    // Inline argument bytes (set-bytes calls): copied into a shared upload buffer; returns the buffer's
    // GL name and the offset of the copy. `recycleBytes` makes the space reusable (after a commit).
    std::pair<unsigned, std::size_t> uploadBytes(const void* bytes, std::size_t length);
    void recycleBytes();

    // An empty vertex array for draws without a vertex layout.
    unsigned emptyVertexArray() const { return emptyVao_; }

private:
    unsigned shader(const Function& function);

    std::string name_;
    std::map<std::string, unsigned> shaders_;
    std::map<std::string, unsigned> programs_;
    struct Chunk {
        unsigned buffer = 0;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> chunks_;
    std::size_t alignment_ = 256;
    unsigned emptyVao_ = 0;
};

} // namespace orvella::gpu
