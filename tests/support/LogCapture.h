#pragma once
// The logger's lines, at every level, for the lifetime of one object; the output and level are put back
// afterwards.

#include <iostream>
#include <sstream>
#include <string>

#include "foundation/Logger.h"

namespace orvella::test {

class LogCapture {
public:
    LogCapture() : savedLevel_(Logger::shared().level) {
        Logger::shared().setOutput(&out_);
        Logger::shared().level = LogLevel::debug;
    }
    ~LogCapture() {
        Logger::shared().setOutput(&std::cerr);
        Logger::shared().level = savedLevel_;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return out_.str(); }
    // How often `needle` occurs in the captured lines.
    int count(const std::string& needle) const {
        int n = 0;
        const std::string s = out_.str();
        for (auto at = s.find(needle); at != std::string::npos; at = s.find(needle, at + 1))
            ++n;
        return n;
    }

private:
    std::ostringstream out_;
    LogLevel savedLevel_;
};

} // namespace orvella::test
