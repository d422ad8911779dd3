#pragma once
// A GPU buffer with a CPU-side copy of its contents (shared storage): write through `contents()` and
// then `didModifyRange`, or with `write`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvella::gpu {

class Buffer {
public:
    // `bytes` may be null (zero-filled). A length of 0 makes a one-byte buffer reporting length 0.
    Buffer(const void* bytes, std::size_t length);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    std::size_t length() const { return length_; }
    void* contents() { return shadow_.data(); }
    const void* contents() const { return shadow_.data(); }
    // Copies the CPU-side range to the GPU.
    void didModifyRange(std::size_t offset, std::size_t length);
    void write(std::size_t offset, const void* bytes, std::size_t length);

    std::string label;
    unsigned glName() const { return name_; }

private:
    unsigned name_ = 0;
    std::size_t length_ = 0;
    std::vector<std::uint8_t> shadow_;
};

} // namespace orvella::gpu
