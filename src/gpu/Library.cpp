#include "gpu/Library.h"

#include <sstream>

namespace orvella::gpu {

std::string FunctionConstantValues::key() const {
    std::string k;
    for (const auto& [name, value] : values_) {
        if (!k.empty()) k += ',';
        k += name + (value ? "=1" : "=0");
    }
    return k;
}

Function::Function(std::string name, FunctionType type, std::string source, FunctionConstantValues constants)
    : name_(std::move(name)), type_(type), source_(std::move(source)), constants_(std::move(constants)) {
    key_ = name_ + (type_ == FunctionType::vertex ? "#v{" : "#f{") + constants_.key() + "}";
}

Library::Library(std::vector<ShaderSource> sources) {
    for (auto& s : sources)
        sources_[s.name] = std::move(s);
}

std::vector<std::string> Library::functionNames() const {
    std::vector<std::string> names;
    for (const auto& [name, s] : sources_)
        if (s.type != FunctionType::shared) names.push_back(name);
    return names;
}

std::string Library::expand(const std::string& text, std::vector<std::string>& included, int depth) const {
    if (depth > 16) throw GpuError("Shader includes nested too deeply");
    std::istringstream in(text);
    std::string line, out;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 8, "#include") == 0) {
            auto open = line.find('"', first), close = line.rfind('"');
            if (open == std::string::npos || close <= open) throw GpuError("Bad shader include: " + line);
            std::string file = line.substr(open + 1, close - open - 1);
            auto it = sources_.find(file);
            if (it == sources_.end()) throw GpuError("Shader include not found: " + file);
            bool seen = false;
            for (const auto& f : included)
                seen = seen || f == file;
            if (!seen) {
                included.push_back(file);
                out += expand(it->second.text, included, depth + 1);
            }
            out += "#line " + std::to_string(lineNumber + 1) + "\n";
            continue;
        }
        out += line;
        out += '\n';
    }
    return out;
}

std::shared_ptr<Function> Library::makeFunction(const std::string& name) const {
    auto it = sources_.find(name);
    if (it == sources_.end() || it->second.type == FunctionType::shared) return nullptr;
    return makeFunction(name, FunctionConstantValues());
}

std::shared_ptr<Function> Library::makeFunction(const std::string& name,
                                                const FunctionConstantValues& constants) const {
    auto it = sources_.find(name);
    if (it == sources_.end() || it->second.type == FunctionType::shared)
        throw GpuError("No shader function named " + name);
    std::string text = "#version 450 core\n";
    text += "#define VERTEX_BUFFER(i) (i)\n";
    text += "#define FRAGMENT_BUFFER(i) (" + std::to_string(kFragmentBufferBase) + " + (i))\n";
    text += "#define FRAGMENT_TEXTURE(i) (i)\n";
    text += "#define VERTEX_TEXTURE(i) (" + std::to_string(kVertexTextureBase) + " + (i))\n";
    for (const auto& [constant, value] : constants.values())
        text += "#define " + constant + (value ? " 1\n" : " 0\n");
    std::vector<std::string> included;
    text += "#line 1\n" + expand(it->second.text, included, 0);
    return std::make_shared<Function>(name, it->second.type, std::move(text), constants);
}

} // namespace orvella::gpu
