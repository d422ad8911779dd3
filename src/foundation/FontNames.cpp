#include "foundation/FontNames.h"

#include <map>

namespace orvella {

FontFace fontFaceForName(const std::string& name) {
    static const std::map<std::string, FontFace> known{
        {"Helvetica", {"Liberation Sans", false, false}},
        {"Helvetica-Oblique", {"Liberation Sans", false, true}},
        {"Helvetica-Bold", {"Liberation Sans", true, false}},
        {"Helvetica-BoldOblique", {"Liberation Sans", true, true}},
    };
    if (name.empty()) return {};
    auto it = known.find(name);
    if (it != known.end()) return it->second;
    return {name, false, false};
}

} // namespace orvella
