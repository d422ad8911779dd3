#include "foundation/Fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvella {

void fatal(std::string_view message) {
    std::string text(message);
    std::fprintf(stderr, "Fatal error: %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace orvella
