#pragma once
// Text styling as plain data: fonts by name and size, colours, paragraph settings, and text made of runs
// that each carry such attributes. The UI layer turns them into its own fonts and rich text.

#include <optional>
#include <string>
#include <vector>

#include "foundation/Color.h"

namespace orvella {

enum class FontWeight { regular, bold, heavy };

struct Font {
    // A named font ("Helvetica", "Helvetica-Oblique"); empty for the system font.
    std::string name;
    double pointSize = 12;
    FontWeight weight = FontWeight::regular;

    static Font named(std::string name, double size) { return {std::move(name), size, FontWeight::regular}; }
    static Font system(double size, FontWeight weight = FontWeight::regular) { return {"", size, weight}; }
    bool isSystem() const { return name.empty(); }
    Font withSize(double size) const {
        Font f = *this;
        f.pointSize = size;
        return f;
    }

    friend bool operator==(const Font&, const Font&) = default;
};

enum class TextAlignment { natural, left, center, right, justified };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    double lineSpacing = 0;

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// An attribute set: only the attributes that are set take effect (an empty set changes nothing).
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<int> kern;
    std::optional<double> baselineOffset;

    bool empty() const { return !font && !foregroundColor && !paragraphStyle && !kern && !baselineOffset; }

    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// Text made of runs, each with its own attributes.
struct AttributedString {
    struct Run {
        std::string text;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };
    std::vector<Run> runs;

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {}) {
        append(std::move(text), std::move(attributes));
    }

    void append(std::string text, TextAttributes attributes = {}) {
        runs.push_back({std::move(text), std::move(attributes)});
    }
    void append(const AttributedString& other) {
        runs.insert(runs.end(), other.runs.begin(), other.runs.end());
    }

    // The plain text of all runs.
    std::string string() const {
        std::string s;
        for (const Run& r : runs)
            s += r.text;
        return s;
    }

    // The plain text, with raised runs (exponents) written in superscript characters, for places
    // that show plain text only.
    std::string stringWithSuperscripts() const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

} // namespace orvella
