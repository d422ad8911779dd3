#pragma once
// An 8-bit RGBA picture in memory, top row first, with PNG and JPEG reading and PNG writing.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace orvella::gpu {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width x height x 4 bytes, row 0 at the top

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(std::size_t(w) * std::size_t(h) * 4, 0) {}

    std::uint8_t* pixel(int x, int y) { return rgba.data() + (std::size_t(y) * std::size_t(width) + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + x) * 4;
    }
    // The same picture upside down.
    Image flippedVertically() const;
    // Rows [y, y + h) as a new picture.
    Image rows(int y, int h) const;
    // The next smaller mipmap level: max(1, width / 2) x max(1, height / 2), each texel the rounded mean of
    // the 2 x 2 block above it (a last odd row or column is left out; a side of 1 repeats its texels).
    Image halved() const;

    // PNG (any bit depth, palette, grey or alpha) or JPEG by content. Throws std::runtime_error with the
    // reason when the file cannot be read or decoded.
    static Image read(const std::filesystem::path& path);
    // 8-bit RGBA PNG; throws std::runtime_error on failure.
    void writePng(const std::filesystem::path& path) const;
    // The same PNG in memory, for a caller that writes the file itself; throws std::runtime_error.
    std::vector<std::uint8_t> encodePng() const;
};

} // namespace orvella::gpu
