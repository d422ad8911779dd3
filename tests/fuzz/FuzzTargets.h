#pragma once
// The parsers that read outside input, each behind one entry point that takes arbitrary bytes. libFuzzer
// drives them in the fuzzing build (one executable per target); every build runs the saved inputs under
// regressions/<target>/ through them as ordinary tests. An entry point returns normally for any input:
// refusing bad bytes is the expected outcome, a crash, hang or sanitizer report is the fault.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvella::fuzz {

using Target = int (*)(const std::uint8_t* data, std::size_t size);

struct NamedTarget {
    std::string_view name; // also the folder of its regression inputs
    Target run;
};

int elementSet(const std::uint8_t* data, std::size_t size);
int jsonFeed(const std::uint8_t* data, std::size_t size);
int propertyList(const std::uint8_t* data, std::size_t size);
int vertexFile(const std::uint8_t* data, std::size_t size);
int magneticModel(const std::uint8_t* data, std::size_t size);
int gzipBody(const std::uint8_t* data, std::size_t size);
int exoplanetDatabase(const std::uint8_t* data, std::size_t size);

inline constexpr NamedTarget kTargets[] = {
    {"elementSet", elementSet},
    {"jsonFeed", jsonFeed},
    {"propertyList", propertyList},
    {"vertexFile", vertexFile},
    {"magneticModel", magneticModel},
    {"gzipBody", gzipBody},
    {"exoplanetDatabase", exoplanetDatabase},
};

} // namespace orvella::fuzz
