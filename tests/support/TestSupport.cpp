#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orvella::test {

namespace {
std::filesystem::path makeUniqueDir(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}
} // namespace

TempHome::TempHome() : path_(makeUniqueDir("orvella-home")) {
    if (const char* old = std::getenv("ORVELLA_HOME")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv("ORVELLA_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (hadPrevious_)
        setenv("ORVELLA_HOME", previous_.c_str(), 1);
    else
        unsetenv("ORVELLA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

EnvironmentScope::EnvironmentScope(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
        hadPrevious_ = true;
    }
    if (value)
        setenv(name_.c_str(), value, 1);
    else
        unsetenv(name_.c_str());
}

EnvironmentScope::~EnvironmentScope() {
    if (hadPrevious_)
        setenv(name_.c_str(), previous_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

TempDir::TempDir() : path_(makeUniqueDir("orvella-test")) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path fixturePath(const std::string& name) {
#ifdef ORVELLA_FIXTURES_DIR
    return std::filesystem::path(ORVELLA_FIXTURES_DIR) / name;
#else
    return std::filesystem::path("tests/fixtures") / name;
#endif
}

std::string readTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string deepBinaryPropertyList(std::uint32_t levels, int width) {
    auto bigEndian = [](std::string& out, std::uint64_t value, int bytes) {
        for (int b = bytes - 1; b >= 0; --b)
            out += char((value >> (8 * b)) & 0xff);
    };
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < levels; ++i) {
        offsets.push_back(std::uint32_t(out.size()));
        if (i + 1 < levels) {
            out += char(0xA1);
            bigEndian(out, i + 1, width);
        } else {
            out += char(0xA0);
        }
    }
    const std::uint64_t table = out.size();
    for (std::uint32_t o : offsets)
        bigEndian(out, o, width);
    out += std::string(6, '\0');
    out += char(width); // offset size
    out += char(width); // reference size
    for (std::uint64_t v : {std::uint64_t(levels), std::uint64_t(0), table})
        bigEndian(out, v, 8);
    return out;
}

} // namespace orvella::test
