#include "ProfileText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace eng {

namespace {

// Version 2 files end with an end line that carries the entry count and a
// checksum; version 1 files (older builds) have none and still load.
constexpr std::string_view kHeader = "# zombie-shooter profile 2";
constexpr std::string_view kHeaderWithoutEndLine = "# zombie-shooter profile 1";
constexpr std::string_view kEndMark = "# end ";

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

uint32_t Crc32(std::string_view bytes) {
    static constexpr std::array<uint32_t, 256> kTable = MakeCrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) crc = kTable[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Bytes written as they are; everything else becomes %XX so a key stays one token.
bool IsPlainKeyByte(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '%';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void AppendEscapedKey(std::string& out, std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsPlainKeyByte(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
}

// Returns nullptr on success, otherwise what was wrong with the token.
const char* DecodeKey(std::string_view token, std::string& key) {
    key.clear();
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != '%') {
            key += token[i];
            continue;
        }
        if (i + 2 >= token.size()) return "bad escape in key";
        const int high = HexDigit(token[i + 1]);
        const int low = HexDigit(token[i + 2]);
        if (high < 0 || low < 0) return "bad escape in key";
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return ProfileKeyProblem(key);
}

// Floats in the file are plain decimal text as std::to_chars writes it. Older C++ libraries (the
// browser build's) lack std::from_chars for floats; strtof reads the same text there, once signs,
// spaces and hex forms, which from_chars refuses, are refused first.
std::from_chars_result ReadFloat(const char* first, const char* last, float& number) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, number);
#else
    const std::string text(first, last);
    if (text.empty() || text.find_first_of("+ \t\n\v\f\rxX") != std::string::npos)
        return {first, std::errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    number = parsed;
    return {ptr, std::errc()};
#endif
}

const char* ParseValue(std::string_view type, std::string_view token, ProfileValue& value) {
    const char* first = token.data();
    const char* last = first + token.size();
    if (type == "int") {
        int32_t number = 0;
        const auto [ptr, ec] = std::from_chars(first, last, number);
        if (ec == std::errc::result_out_of_range) return "integer out of range";
        if (ec != std::errc() || ptr != last) return "not an integer";
        value = number;
        return nullptr;
    }
    if (type == "float") {
        float number = 0.0f;
        const auto [ptr, ec] = ReadFloat(first, last, number);
        if (ec == std::errc::result_out_of_range) return "float out of range";
        if (ec != std::errc() || ptr != last) return "not a float";
        if (!std::isfinite(number)) return "float not finite";
        value = number;
        return nullptr;
    }
    return "unknown type word";
}

bool IsSeparator(char c) {
    return c == ' ' || c == '\t';
}

// Splits on runs of spaces and tabs; returns how many tokens there were (up to 4 stored).
size_t SplitTokens(std::string_view line, std::string_view (&tokens)[4]) {
    size_t count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        if (count < 4) tokens[count] = line.substr(start, i - start);
        ++count;
    }
    return count;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Returns nullptr when the line was an entry (stored in `result`, `isEntry` set) or a blank/comment line.
const char* ParseLine(std::string_view line, ProfileParse& result, std::string& keyScratch, bool& isEntry) {
    isEntry = false;
    line = WithoutCarriageReturn(line);
    for (char c : line) {
        if (IsControl(static_cast<unsigned char>(c)) && !IsSeparator(c)) return "not text";
    }
    std::string_view tokens[4];
    const size_t count = SplitTokens(line, tokens);
    if (count == 0 || tokens[0].front() == '#') return nullptr;
    if (tokens[0] != "int" && tokens[0] != "float") return "unknown type word";
    if (count < 3) return "missing value";
    if (count > 3) return "trailing garbage";
    if (const char* problem = DecodeKey(tokens[1], keyScratch)) return problem;
    ProfileValue value;
    if (const char* problem = ParseValue(tokens[0], tokens[2], value)) return problem;
    isEntry = true;
    if (!result.entries.insert_or_assign(keyScratch, value).second && result.duplicates.size() < 8)
        result.duplicates.push_back(keyScratch);
    return nullptr;
}

// The end line's fields after "# end ": the number of entry lines and the checksum of every byte before it.
const char* CheckEndLine(std::string_view fields, size_t entryLines, uint32_t checksum) {
    std::string_view tokens[4];
    if (SplitTokens(fields, tokens) != 2) return "malformed end line";
    size_t count = 0;
    uint32_t written = 0;
    const auto countRead = std::from_chars(tokens[0].data(), tokens[0].data() + tokens[0].size(), count);
    const auto sumRead = std::from_chars(tokens[1].data(), tokens[1].data() + tokens[1].size(), written, 16);
    if (countRead.ec != std::errc() || countRead.ptr != tokens[0].data() + tokens[0].size() ||
        sumRead.ec != std::errc() || sumRead.ptr != tokens[1].data() + tokens[1].size() ||
        tokens[1].size() != 8)
        return "malformed end line";
    if (count != entryLines) return "entry count does not match the end line";
    if (written != checksum) return "checksum does not match the end line";
    return nullptr;
}

} // namespace

const char* ProfileKeyProblem(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxProfileKeyBytes) return "key longer than 256 bytes";
    return nullptr;
}

ProfileParse ParseProfileText(std::string_view text) {
    ProfileParse result;
    auto noteProblem = [&result](std::string problem) {
        if (!result.damaged) result.problem = std::move(problem);
        result.damaged = true;
    };

    std::string key;
    bool expectsEndLine = false;
    bool ended = false;
    size_t entryLines = 0;
    size_t lineNumber = 0;
    size_t offset = 0;
    while (offset < text.size()) {
        const size_t lineStart = offset;
        const size_t end = text.find('\n', offset);
        ++lineNumber;
        const auto at = [lineNumber](const char* problem) {
            return "line " + std::to_string(lineNumber) + ": " + problem;
        };
        if (end == std::string_view::npos) {
            // The saver ends every line, so this one was cut short: its number may have lost digits.
            noteProblem(at("cut short"));
            break;
        }
        const std::string_view line = text.substr(lineStart, end - lineStart);
        offset = end + 1;
        if (ended) {
            noteProblem(at("data after the end line"));
            break;
        }
        if (lineNumber == 1) {
            const std::string_view header = WithoutCarriageReturn(line);
            if (header == kHeader) {
                expectsEndLine = true;
                continue;
            }
            if (header == kHeaderWithoutEndLine) continue;
            noteProblem("missing header");
            // Still try it: the header may be what got lost, not the entries.
        }
        if (expectsEndLine && line.starts_with(kEndMark)) {
            ended = true;
            if (const char* problem =
                    CheckEndLine(line.substr(kEndMark.size()), entryLines, Crc32(text.substr(0, lineStart))))
                noteProblem(at(problem));
            continue;
        }
        bool isEntry = false;
        if (const char* problem = ParseLine(line, result, key, isEntry)) noteProblem(at(problem));
        if (isEntry) ++entryLines;
    }
    if (lineNumber == 0) noteProblem("empty file");
    if (expectsEndLine && !ended) noteProblem("no end line, the file was cut short");
    return result;
}

std::string ProfileTextOf(const ProfileEntries& entries) {
    std::string out;
    out.reserve(kHeader.size() + 1 + entries.size() * 32 + 32);
    out += kHeader;
    out += '\n';
    char number[32];
    size_t entryLines = 0;
    for (const auto& [key, value] : entries) {
        // The same rules Parse applies, so a saved file never reads back as damaged.
        if (ProfileKeyProblem(key)) continue;
        std::to_chars_result written{};
        if (const int32_t* integer = std::get_if<int32_t>(&value)) {
            out += "int ";
            written = std::to_chars(number, number + sizeof number, *integer);
        } else {
            const float real = std::get<float>(value);
            if (!std::isfinite(real)) continue;
            out += "float ";
            // Shortest text that reads back to the same bits, and it ignores the locale.
            written = std::to_chars(number, number + sizeof number, real);
        }
        AppendEscapedKey(out, key);
        out += ' ';
        out.append(number, written.ptr);
        out += '\n';
        ++entryLines;
    }
    char checksum[9];
    const uint32_t crc = Crc32(out);
    for (int i = 0; i < 8; ++i) checksum[i] = "0123456789abcdef"[(crc >> (28 - 4 * i)) & 0xf];
    checksum[8] = '\0';
    out += kEndMark;
    out += std::to_string(entryLines);
    out += ' ';
    out += checksum;
    out += '\n';
    return out;
}

} // namespace eng
