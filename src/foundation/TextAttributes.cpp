#include "foundation/TextAttributes.h"

namespace orvella {

std::string AttributedString::stringWithSuperscripts() const {
    static const char* const superscripts[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string out;
    for (const Run& run : runs) {
        if (!run.attributes.baselineOffset || *run.attributes.baselineOffset <= 0) {
            out += run.text;
            continue;
        }
        for (char c : run.text) {
            if (c >= '0' && c <= '9')
                out += superscripts[c - '0'];
            else if (c == '-')
                out += "⁻";
            else
                out += c;
        }
    }
    return out;
}

} // namespace orvella
