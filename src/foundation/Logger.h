#pragma once
// The one logger: level mark, source file name and line, then the text, one printed line per line, on
// standard error (standard output stays the program's own: a report, a benchmark's JSON). The marks are
// plain words in brackets, which every terminal and log file shows alike.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace orvella {

enum class LogLevel : std::uint8_t { debug = 0, info = 1, success = 2, warning = 3, error = 4 };

class Logger {
public:
    static Logger& shared();

    LogLevel level = LogLevel::info;

    // An absent message prints the single line "nil"; empty lines of the message are dropped.
    void log(LogLevel level, const std::optional<std::string>& message, const std::string& file, int line);

    // Where lines go (standard error unless a test redirects them).
    void setOutput(std::ostream* out) { out_ = out; }
    std::ostream* output() const { return out_; }

    // The level a run of the program prints from: warnings and errors, or everything with `verbose`.
    static LogLevel levelForRun(bool verbose) { return verbose ? LogLevel::debug : LogLevel::warning; }

    static const char* mark(LogLevel level);

private:
    Logger();
    std::ostream* out_;
};

} // namespace orvella

#define ORV_LOG(level, message)                                                                              \
    ::orvella::Logger::shared().log(::orvella::LogLevel::level, (message), __FILE__, __LINE__)
#define ORV_LOG_DEBUG(message) ORV_LOG(debug, message)
#define ORV_LOG_INFO(message) ORV_LOG(info, message)
#define ORV_LOG_SUCCESS(message) ORV_LOG(success, message)
#define ORV_LOG_WARNING(message) ORV_LOG(warning, message)
#define ORV_LOG_ERROR(message) ORV_LOG(error, message)
