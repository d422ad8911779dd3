#pragma once
// A small iCalendar reader for tests: unfolds continuation lines, checks that every line ends with CRLF
// and that BEGIN and END pair up, and gives each component's properties with unescaped values.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvella::test {

struct IcsComponent {
    std::string name;                                   // "VEVENT", "VALARM", ...
    std::multimap<std::string, std::string> properties; // name (parameters kept) -> value
    std::vector<IcsComponent> children;

    std::optional<std::string> value(const std::string& property) const {
        auto it = properties.find(property);
        if (it == properties.end()) return std::nullopt;
        return it->second;
    }
};

// The calendar's top component, or nothing with the reason in `error` when the text is malformed.
inline std::optional<IcsComponent> readIcs(const std::string& text, std::string* error = nullptr) {
    auto fail = [error](const std::string& why) -> std::optional<IcsComponent> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return fail("a line does not end with CRLF");
        std::string line = text.substr(start, end - start);
        if (line.size() > 75) return fail("a line is longer than 75 octets");
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            if (lines.empty()) return fail("continuation without a line");
            lines.back() += line.substr(1);
        } else {
            lines.push_back(line);
        }
        start = end + 2;
    }
    std::vector<IcsComponent> stack;
    std::optional<IcsComponent> top;
    for (const auto& line : lines) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) return fail("no colon in \"" + line + "\"");
        std::string name = line.substr(0, colon), raw = line.substr(colon + 1), value;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                char c = raw[++i];
                value += (c == 'n' || c == 'N') ? '\n' : c;
            } else {
                value += raw[i];
            }
        }
        if (name == "BEGIN") {
            stack.push_back(IcsComponent{value, {}, {}});
        } else if (name == "END") {
            if (stack.empty() || stack.back().name != value) return fail("unbalanced END:" + value);
            IcsComponent done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) {
                if (top) return fail("two calendars");
                top = std::move(done);
            } else {
                stack.back().children.push_back(std::move(done));
            }
        } else {
            if (stack.empty()) return fail("property outside a component");
            stack.back().properties.emplace(name, value);
        }
    }
    if (!stack.empty() || !top) return fail("unterminated component");
    return top;
}

} // namespace orvella::test
