#pragma once
// Helpers shared by every test executable.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvella::test {

// A fresh, empty documents folder for one test. Sets ORVELLA_HOME while it lives
// and restores the previous value (and removes the folder) when it goes.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// A fresh, empty folder that is removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or, with no value, unsets) one environment variable while it lives; puts back what was there.
class EnvironmentScope {
public:
    EnvironmentScope(std::string name, const char* value);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Path of a file in tests/fixtures.
std::filesystem::path fixturePath(const std::string& name);

// The whole contents of a file ("" when it cannot be read).
std::string readTextFile(const std::filesystem::path& path);

// A binary property list of `levels` arrays, each holding the next one (the last one empty), its object
// references and offsets `width` bytes wide (3 or 4): 1 + 2 x width bytes a level.
std::string deepBinaryPropertyList(std::uint32_t levels, int width = 4);

} // namespace orvella::test
