#pragma once
// A shader library: GLSL sources looked up by function name and specialised with Boolean function
// constants. Each constant becomes a preprocessor definition (`#define name 1` or `0`) in front of the
// function's source, so one source compiles into as many variants as there are constant sets.
//
// A source is one stage's GLSL without the #version line; it may `#include "other.glsl"` a shared
// source of the library (one level or more, each file at most once per function). The preamble also
// defines the slot macros VERTEX_BUFFER(i), FRAGMENT_BUFFER(i), VERTEX_TEXTURE(i) and FRAGMENT_TEXTURE(i)
// that map the encoder's indices to binding points.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gpu/GpuTypes.h"

namespace orvella::gpu {

enum class FunctionType { vertex, fragment, shared };

// Boolean constants by name, kept sorted so that equal sets give equal keys.
class FunctionConstantValues {
public:
    void setBool(const std::string& name, bool value) { values_[name] = value; }
    const std::map<std::string, bool>& values() const { return values_; }
    // "name=1,other=0".
    std::string key() const;
    bool operator==(const FunctionConstantValues&) const = default;

private:
    std::map<std::string, bool> values_;
};

struct ShaderSource {
    std::string name; // function name, or the file name of a shared include ("common.glsl")
    FunctionType type = FunctionType::vertex;
    std::string text;
};

class Function {
public:
    Function(std::string name, FunctionType type, std::string source, FunctionConstantValues constants);

    const std::string& name() const { return name_; }
    FunctionType functionType() const { return type_; }
    // The complete GLSL text handed to the compiler.
    const std::string& source() const { return source_; }
    const FunctionConstantValues& constantValues() const { return constants_; }
    // Name, stage and constant values: equal keys compile to the same shader.
    const std::string& key() const { return key_; }

private:
    std::string name_;
    FunctionType type_;
    std::string source_;
    FunctionConstantValues constants_;
    std::string key_;
};

class Library {
public:
    explicit Library(std::vector<ShaderSource> sources);

    // Every vertex and fragment function name, sorted.
    std::vector<std::string> functionNames() const;
    // The plain function; nothing when the library has no function of that name.
    std::shared_ptr<Function> makeFunction(const std::string& name) const;
    // The function specialised with constants. Throws GpuError when the name is unknown.
    std::shared_ptr<Function> makeFunction(const std::string& name,
                                           const FunctionConstantValues& constants) const;

    std::string label;

private:
    std::string expand(const std::string& text, std::vector<std::string>& included, int depth) const;
    std::map<std::string, ShaderSource> sources_;
};

} // namespace orvella::gpu
