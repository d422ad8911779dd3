#include "render/ShaderLibrary.h"

namespace orvella {

gpu::Library makeShaderLibrary() {
    gpu::Library library(builtInShaderSources());
    library.label = "default";
    return library;
}

} // namespace orvella
