#include "sky/VertexFile.h"

#include <bit>
#include <cstring>

#include "foundation/FileUtil.h"

namespace orvella {

namespace {

static_assert(std::endian::native == std::endian::little, "point files are read as little-endian");

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kPointBytes = 12;

} // namespace

VertexFile VertexFile::read(const std::filesystem::path& path) {
    auto bytes = readFile(path);
    if (!bytes) throw VertexFileError("Couldn't read " + path.filename().string());
    return parse(*bytes, path.filename().string());
}

VertexFile VertexFile::parse(std::string_view bytes, const std::string& name) {
    if (bytes.size() < kHeaderBytes)
        throw VertexFileError(name + ": " + std::to_string(bytes.size()) +
                              " bytes, too short for the point count");
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data(), kHeaderBytes);
    if (count < 0) throw VertexFileError(name + ": negative point count " + std::to_string(count));
    const std::size_t expected = kHeaderBytes + kPointBytes * std::size_t(count);
    if (bytes.size() != expected)
        throw VertexFileError(name + ": " + std::to_string(count) + " points need " +
                              std::to_string(expected) + " bytes, the file has " +
                              std::to_string(bytes.size()));
    VertexFile file;
    file.count = count;
    file.coordinates.resize(std::size_t(count) * 3);
    if (count > 0)
        std::memcpy(file.coordinates.data(), bytes.data() + kHeaderBytes, kPointBytes * std::size_t(count));
    return file;
}

std::vector<Vec4f> VertexFile::homogeneousPoints() const {
    std::vector<Vec4f> points;
    points.reserve(std::size_t(count));
    for (std::size_t i = 0; i + 2 < coordinates.size(); i += 3)
        points.emplace_back(coordinates[i], coordinates[i + 1], coordinates[i + 2], 1.0f);
    return points;
}

std::string VertexFile::encode(const std::vector<Vec3f>& points) {
    std::string bytes(kHeaderBytes + kPointBytes * points.size(), '\0');
    const auto count = std::int32_t(points.size());
    std::memcpy(bytes.data(), &count, kHeaderBytes);
    char* out = bytes.data() + kHeaderBytes;
    for (const auto& p : points) {
        const float xyz[3] = {p[0], p[1], p[2]};
        std::memcpy(out, xyz, kPointBytes);
        out += kPointBytes;
    }
    return bytes;
}

} // namespace orvella
