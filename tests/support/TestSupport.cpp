#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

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

} // namespace orvella::test
