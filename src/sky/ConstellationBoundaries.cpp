#include "sky/ConstellationBoundaries.h"

#include <system_error>

#include "foundation/Bundle.h"
#include "foundation/Logger.h"
#include "sky/VertexFile.h"

namespace orvella {

ConstellationBoundaries& ConstellationBoundaries::shared() {
    static ConstellationBoundaries instance = [] {
        auto path = bundleResource("constellationBoundaries", "bin");
        return path ? ConstellationBoundaries(*path) : ConstellationBoundaries();
    }();
    return instance;
}

ConstellationBoundaries::ConstellationBoundaries(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    try {
        VertexFile file = VertexFile::read(path);
        vertices = std::move(file.coordinates);
        nVertices = file.count;
    } catch (const VertexFileError& e) {
        ORV_LOG_ERROR(std::string(e.what()));
    }
}

} // namespace orvella
