#pragma once
// What an SVG source may say about its sprite, and how frame sequences are recognised by name.
//
// Attributes on the root <svg> element, in the namespace xmlns:zs="urn:zombie-shooter:art":
//   zs:pivot="0.5 0.5"   pivot as a fraction of the sprite, from its top-left corner, y down
//   zs:ppu="128"         pixels per world unit of the SVG at scale 1
// Both are optional; a sprite without them is pivoted on its centre at 128 pixels per unit.

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zs::atlas {

struct SpriteMeta {
    double pivotX = 0.5;
    double pivotY = 0.5;
    double pixelsPerUnit = 128.0;
    std::optional<double> width; // the root's width in pixels at scale 1, when it gives a plain number
};

namespace detail {

inline std::optional<std::string> attributeValue(std::string_view tag, std::string_view name) {
    std::size_t pos = 0;
    while ((pos = tag.find(name, pos)) != std::string_view::npos) {
        bool startsWord = pos > 0 && std::isspace(static_cast<unsigned char>(tag[pos - 1]));
        std::size_t at = pos + name.size();
        pos = at;
        if (!startsWord) continue;
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
        if (at >= tag.size() || tag[at] != '=') continue;
        ++at;
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) continue;
        char quote = tag[at++];
        std::size_t end = tag.find(quote, at);
        if (end == std::string_view::npos) return std::nullopt;
        return std::string(tag.substr(at, end - at));
    }
    return std::nullopt;
}

inline std::vector<double> parseNumbers(const std::string& text) {
    std::vector<double> numbers;
    const char* p = text.c_str();
    while (*p) {
        while (*p && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
        if (!*p) break;
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p) return {};
        numbers.push_back(v);
        p = end;
    }
    return numbers;
}

} // namespace detail

// Reads the metadata from the text of an SVG file. Throws std::invalid_argument on a malformed value
// so that a typo in the art fails the build instead of silently misplacing a sprite.
inline SpriteMeta parseSpriteMeta(std::string_view svgText) {
    SpriteMeta meta;
    std::size_t open = svgText.find("<svg");
    if (open == std::string_view::npos) return meta;
    std::size_t close = svgText.find('>', open);
    std::string_view tag =
        svgText.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);

    if (auto pivot = detail::attributeValue(tag, "zs:pivot")) {
        std::vector<double> v = detail::parseNumbers(*pivot);
        if (v.size() != 2) throw std::invalid_argument("zs:pivot needs two numbers: \"" + *pivot + "\"");
        meta.pivotX = v[0];
        meta.pivotY = v[1];
    }
    if (auto ppu = detail::attributeValue(tag, "zs:ppu")) {
        std::vector<double> v = detail::parseNumbers(*ppu);
        if (v.size() != 1 || v[0] <= 0)
            throw std::invalid_argument("zs:ppu needs one positive number: \"" + *ppu + "\"");
        meta.pixelsPerUnit = v[0];
    }
    if (auto width = detail::attributeValue(tag, "width")) {
        std::string number = *width;
        if (number.size() > 2 && number.compare(number.size() - 2, 2, "px") == 0)
            number.resize(number.size() - 2);
        std::vector<double> v = detail::parseNumbers(number);
        if (v.size() == 1 && v[0] > 0) meta.width = v[0];
    }
    return meta;
}

// Frame sequences: sprites named <base>_0, <base>_1, ... form the sequence <base>, as long as the
// numbers run from 0 without gaps (a lone "zombie_simple_2" is a variant, not a frame).
inline std::map<std::string, std::vector<std::string>> findSequences(const std::vector<std::string>& names) {
    std::map<std::string, std::map<int, std::string>> candidates;
    for (const std::string& name : names) {
        std::size_t underscore = name.rfind('_');
        if (underscore == std::string::npos || underscore + 1 >= name.size()) continue;
        std::string digits = name.substr(underscore + 1);
        bool allDigits = digits.size() <= 4;
        for (char c : digits) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
        if (!allDigits || (digits.size() > 1 && digits[0] == '0')) continue;
        candidates[name.substr(0, underscore)][std::stoi(digits)] = name;
    }
    std::map<std::string, std::vector<std::string>> sequences;
    for (auto& [base, frames] : candidates) {
        std::vector<std::string> ordered;
        for (int i = 0; frames.count(i); ++i) ordered.push_back(frames[i]);
        if (ordered.size() >= 2) sequences[base] = std::move(ordered);
    }
    return sequences;
}

} // namespace zs::atlas
