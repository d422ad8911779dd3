#include "gpu/Image.h"

#include <algorithm>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#include <memory>
#include <png.h>
#include <stdexcept>

namespace orvella::gpu {

Image Image::flippedVertically() const {
    Image out(width, height);
    std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(out.rgba.data() + std::size_t(y) * row, rgba.data() + std::size_t(height - 1 - y) * row,
                    row);
    return out;
}

Image Image::rows(int y, int h) const {
    if (y < 0 || h < 0 || y + h > height) throw std::out_of_range("Image rows out of range");
    Image out(width, h);
    std::size_t row = std::size_t(width) * 4;
    std::memcpy(out.rgba.data(), rgba.data() + std::size_t(y) * row, row * std::size_t(h));
    return out;
}

Image Image::halved() const {
    Image out(std::max(1, width / 2), std::max(1, height / 2));
    for (int y = 0; y < out.height; ++y) {
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const std::uint8_t *a = pixel(x0, y0), *b = pixel(x1, y0), *c = pixel(x0, y1), *d = pixel(x1, y1);
            std::uint8_t* o = out.pixel(x, y);
            for (int i = 0; i < 4; ++i)
                o[i] = std::uint8_t((unsigned(a[i]) + b[i] + c[i] + d[i] + 2) / 4);
        }
    }
    return out;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open(const std::filesystem::path& path, const char* mode) {
    File f(std::fopen(path.c_str(), mode));
    if (!f) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    return f;
}

Image readPng(const std::filesystem::path& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path.string() + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    Image out(int(image.width), int(image.height));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        std::string message = image.message;
        png_image_free(&image);
        throw std::runtime_error(path.string() + ": " + message);
    }
    return out;
}

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, e->message);
    std::longjmp(e->jump, 1);
}

Image readJpeg(const std::filesystem::path& path) {
    File f = open(path, "rb");
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = jpegErrorExit;
    Image out;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        throw std::runtime_error(path.string() + ": " + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f.get());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out = Image(int(info.output_width), int(info.output_height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgba.data() + std::size_t(info.output_scanline) * std::size_t(out.width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

} // namespace

Image Image::read(const std::filesystem::path& path) {
    unsigned char magic[8] = {};
    {
        File f = open(path, "rb");
        if (std::fread(magic, 1, sizeof magic, f.get()) < 3)
            throw std::runtime_error(path.string() + ": too short");
    }
    if (png_sig_cmp(magic, 0, 8) == 0) return readPng(path);
    if (magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) return readJpeg(path);
    throw std::runtime_error(path.string() + ": not a PNG or JPEG file");
}

void Image::writePng(const std::filesystem::path& path) const {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        throw std::runtime_error("cannot write an empty or inconsistent image");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(path.string() + ": " + image.message);
}

std::vector<std::uint8_t> Image::encodePng() const {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        throw std::runtime_error("cannot encode an empty or inconsistent image");
    auto describe = [this](png_image& image) {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGBA;
    };
    // The first pass measures, the second writes.
    png_image image;
    describe(image);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode the PNG: ") + image.message);
    std::vector<std::uint8_t> bytes(size);
    describe(image);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode the PNG: ") + image.message);
    bytes.resize(size);
    return bytes;
}

} // namespace orvella::gpu
