#include "gpu/Device.h"

#include <epoxy/gl.h>
#include <mutex>

#include "gpu/CommandBuffer.h"
#include "gpu/GlEnums.h"

namespace orvella::gpu {

namespace {
std::mutex defaultMutex;
std::shared_ptr<Device> defaultDevice;
constexpr std::size_t kChunkSize = 1 << 20;
} // namespace

void Device::contextWillBeDestroyed() {
    gl::setContextAlive(false);
}

std::shared_ptr<Device> Device::systemDefault() {
    std::lock_guard lock(defaultMutex);
    return defaultDevice;
}

void Device::setSystemDefault(std::shared_ptr<Device> device) {
    std::lock_guard lock(defaultMutex);
    defaultDevice = std::move(device);
}

Device::Device() {
    if (epoxy_gl_version() < 45) throw GpuError("OpenGL 4.5 core is required");
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    name_ = renderer ? renderer : "";
    GLint align = 256;
    glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &align);
    alignment_ = std::size_t(align > 0 ? align : 256);
    gl::setContextAlive(true);
    glCreateVertexArrays(1, &emptyVao_);
    // Depth 0..1 with a lower-left origin: the projection matrices of the renderer work unchanged.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

bool Device::isSoftwareRasterizer() const {
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (name_.find(software) != std::string::npos) return true;
    return false;
}

Device::~Device() {
    if (!gl::contextAlive()) return;
    for (auto& c : chunks_)
        glDeleteBuffers(1, &c.buffer);
    for (auto& [key, p] : programs_)
        glDeleteProgram(p);
    for (auto& [key, s] : shaders_)
        glDeleteShader(s);
    glDeleteVertexArrays(1, &emptyVao_);
}

std::shared_ptr<Buffer> Device::makeBuffer(const void* bytes, std::size_t length) {
    return std::make_shared<Buffer>(bytes, length);
}

std::shared_ptr<Texture> Device::makeTexture(const TextureDescriptor& descriptor) {
    return std::make_shared<Texture>(descriptor);
}

std::shared_ptr<SamplerState> Device::makeSamplerState(const SamplerDescriptor& descriptor) {
    return std::make_shared<SamplerState>(descriptor);
}

std::shared_ptr<DepthStencilState> Device::makeDepthStencilState(const DepthStencilDescriptor& descriptor) {
    return std::make_shared<DepthStencilState>(descriptor);
}

std::shared_ptr<CommandQueue> Device::makeCommandQueue() {
    return std::make_shared<CommandQueue>(*this);
}

unsigned Device::shader(const Function& function) {
    if (auto it = shaders_.find(function.key()); it != shaders_.end()) return it->second;
    GLenum stage = function.functionType() == FunctionType::vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
    GLuint s = glCreateShader(stage);
    const char* text = function.source().c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        std::string log(std::size_t(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        glDeleteShader(s);
        throw GpuError("Compiling " + function.name() + " failed: " + log.c_str());
    }
    shaders_[function.key()] = s;
    return s;
}

std::shared_ptr<RenderPipelineState> Device::makeRenderPipelineState(const RenderPipelineDescriptor& d) {
    if (!d.vertexFunction || !d.fragmentFunction)
        throw GpuError("A pipeline needs a vertex and a fragment function");
    if (d.vertexFunction->functionType() != FunctionType::vertex ||
        d.fragmentFunction->functionType() != FunctionType::fragment)
        throw GpuError("Pipeline functions are of the wrong stage");
    if (d.colorAttachment.pixelFormat == PixelFormat::invalid || isDepthFormat(d.colorAttachment.pixelFormat))
        throw GpuError("A pipeline needs a colour pixel format");
    std::string key = d.vertexFunction->key() + "|" + d.fragmentFunction->key();
    GLuint program = 0;
    if (auto it = programs_.find(key); it != programs_.end()) {
        program = it->second;
    } else {
        GLuint vs = shader(*d.vertexFunction), fs = shader(*d.fragmentFunction);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDetachShader(program, vs);
        glDetachShader(program, fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string log(std::size_t(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
            glDeleteProgram(program);
            throw GpuError("Linking " + d.vertexFunction->name() + " with " + d.fragmentFunction->name() +
                           " failed: " + log.c_str());
        }
        programs_[key] = program;
    }
    return std::make_shared<RenderPipelineState>(d, program);
}

std::pair<unsigned, std::size_t> Device::uploadBytes(const void* bytes, std::size_t length) {
    std::size_t need = length == 0 ? 1 : length;
    Chunk* chunk = nullptr;
    for (auto& c : chunks_) {
        std::size_t start = (c.used + alignment_ - 1) / alignment_ * alignment_;
        if (start + need <= c.size) {
            c.used = start;
            chunk = &c;
            break;
        }
    }
    if (!chunk) {
        Chunk c;
        c.size = need > kChunkSize ? need : kChunkSize;
        glCreateBuffers(1, &c.buffer);
        glNamedBufferStorage(c.buffer, GLsizeiptr(c.size), nullptr, GL_DYNAMIC_STORAGE_BIT);
        chunks_.push_back(c);
        chunk = &chunks_.back();
    }
    std::size_t offset = chunk->used;
    if (length) glNamedBufferSubData(chunk->buffer, GLintptr(offset), GLsizeiptr(length), bytes);
    chunk->used += need;
    return {chunk->buffer, offset};
}

void Device::recycleBytes() {
    for (auto& c : chunks_)
        c.used = 0;
}

} // namespace orvella::gpu
