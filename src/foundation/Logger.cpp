#include "foundation/Logger.h"

#include <iostream>
#include <sstream>
#include <string_view>

namespace orvella {

Logger::Logger() : out_(&std::cerr) {}

Logger& Logger::shared() {
    static Logger instance;
    return instance;
}

const char* Logger::mark(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return "[debug]";
    case LogLevel::info:
        return "[info]";
    case LogLevel::success:
        return "[success]";
    case LogLevel::warning:
        return "[warning]";
    case LogLevel::error:
        return "[error]";
    }
    return "";
}

namespace {

// A line with its control characters (other than tabs) written as \xNN, so text from outside (a feed's
// names, a file's contents) cannot move the cursor, recolour the terminal or hide what came before.
std::string escapeControls(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void Logger::log(LogLevel lvl, const std::optional<std::string>& message, const std::string& file, int line) {
    if (lvl < level) return;
    std::string name = file;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    std::string prefix = std::string(mark(lvl)) + " " + name + " (" + std::to_string(line) + "): ";

    // Build the whole output first so one call's lines stay together where the stream allows.
    std::string out;
    if (!message) {
        out = prefix + "nil\n";
    } else {
        std::size_t start = 0;
        const std::string& text = *message;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start)
                out += prefix + escapeControls(std::string_view(text).substr(start, end - start)) + "\n";
            start = end + 1;
        }
    }
    if (!out.empty()) {
        *out_ << out;
        out_->flush();
    }
}

} // namespace orvella
