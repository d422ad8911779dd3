#include "gpu/Buffer.h"

#include <cstring>
#include <epoxy/gl.h>

#include "gpu/GlEnums.h"

namespace orvella::gpu {

Buffer::Buffer(const void* bytes, std::size_t length)
    : length_(length), shadow_(length == 0 ? 1 : length, 0) {
    if (bytes && length) std::memcpy(shadow_.data(), bytes, length);
    glCreateBuffers(1, &name_);
    glNamedBufferStorage(name_, GLsizeiptr(shadow_.size()), shadow_.data(), GL_DYNAMIC_STORAGE_BIT);
}

Buffer::~Buffer() {
    if (gl::contextAlive()) glDeleteBuffers(1, &name_);
}

void Buffer::didModifyRange(std::size_t offset, std::size_t length) {
    if (offset > length_ || length > length_ - offset) throw GpuError("Buffer range out of bounds");
    if (length) glNamedBufferSubData(name_, GLintptr(offset), GLsizeiptr(length), shadow_.data() + offset);
}

void Buffer::write(std::size_t offset, const void* bytes, std::size_t length) {
    if (offset > length_ || length > length_ - offset) throw GpuError("Buffer range out of bounds");
    std::memcpy(shadow_.data() + offset, bytes, length);
    didModifyRange(offset, length);
}

} // namespace orvella::gpu
