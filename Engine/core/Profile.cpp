#include "Profile.h"

#include "Log.h"
#include "ProfileFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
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
    return Profile::KeyProblem(key);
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

const char* ParseValue(std::string_view type, std::string_view token, Profile::Value& value) {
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
const char* ParseLine(std::string_view line, Profile::ParseResult& result, std::string& keyScratch,
                      bool& isEntry) {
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
    Profile::Value value;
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

using Kind = ProfileFiles::Read::Kind;

// A copy that still holds the player's data.
struct Copy {
    std::string path;
    Profile::EntryMap entries;
    bool lastGoodCopy = false; // the .bak, loaded cleanly
};

// Saves that keep hitting a damaged copy of the last good copy would rename over it: it is set
// aside first. Returns what the log line should say about it.
std::string SetAsideDamagedBackup(ProfileFiles& files, const std::string& problem) {
    const std::string backup = files.PathOf(ProfileFiles::kBackup);
    std::string asidePath;
    std::string error;
    if (!files.SetAside(ProfileFiles::kBackup, asidePath, error))
        return "its last good copy " + backup + " is damaged (" + problem +
               ") and could not be moved aside (" + error + "); ";
    return "its last good copy " + backup + " was damaged (" + problem + "), moved aside as " + asidePath +
           "; ";
}

// The last good copy when it loads cleanly. One that is damaged is set aside, so that the saves
// to come cannot rename over what may be the only copy of the player's data; `notes` gathers what
// the log line should say about it.
std::optional<Copy> CleanBackup(ProfileFiles& files, std::string& notes) {
    const std::string backup = files.PathOf(ProfileFiles::kBackup);
    ProfileFiles::Read read = files.ReadFile(ProfileFiles::kBackup);
    switch (read.kind) {
    case Kind::Missing:
        break;
    case Kind::Text: {
        Profile::ParseResult parsed = Profile::Parse(read.text);
        if (!parsed.damaged) return Copy{backup, std::move(parsed.entries), true};
        notes += SetAsideDamagedBackup(files, parsed.problem);
        break;
    }
    case Kind::TooLarge:
        notes += SetAsideDamagedBackup(files, "larger than " +
                                                  std::to_string(ProfileFiles::kMaxFileBytes >> 20) + " MiB");
        break;
    case Kind::NotAFile:
        notes += backup + " is " + read.why + ", not read; ";
        break;
    case Kind::Unreadable:
        notes += "cannot read " + backup + " (" + read.why + "); ";
        break;
    }
    return std::nullopt;
}

// The newest set-aside copy with readable entries. They are numbered in the order they were set
// aside, and the game keeps only a handful.
std::optional<Copy> NewestSetAsideCopy(ProfileFiles& files) {
    const std::vector<uint64_t> numbers = files.DamagedCopies();
    const size_t looked = std::min<size_t>(numbers.size(), 2 * ProfileFiles::kKeptDamagedCopies);
    for (size_t i = 0; i < looked; ++i) {
        const std::string suffix = ProfileFiles::DamagedSuffix(numbers[numbers.size() - 1 - i]);
        ProfileFiles::Read read = files.ReadFile(suffix);
        if (read.kind != Kind::Text) continue;
        Profile::ParseResult parsed = Profile::Parse(read.text);
        if (!parsed.entries.empty()) return Copy{files.PathOf(suffix), std::move(parsed.entries), false};
    }
    return std::nullopt;
}

struct LoadOutcome {
    Profile::EntryMap entries;
    bool inMemoryOnly = false; // a file is there that must not be replaced
    bool rewrite = false;      // the next save should write a clean file
    std::string refusal;       // the path turned out to hold what is not a file
    std::string warning;       // empty when the file loaded cleanly
};

// No file at the path: a save killed between its two renames, a run that set a damaged file
// aside and ended before its first save, or a first run.
LoadOutcome LoadFromCopies(ProfileFiles& files) {
    LoadOutcome out;
    const std::string& file = files.Path();
    std::string notes;
    std::optional<Copy> copy = CleanBackup(files, notes);
    if (!copy) copy = NewestSetAsideCopy(files);
    if (copy) {
        out.entries = std::move(copy->entries);
        out.warning = "profile: " + file + " is missing; " + notes + "restored " +
                      std::to_string(out.entries.size()) + " entries from " +
                      (copy->lastGoodCopy ? "its last good copy " : "the copy set aside as ") + copy->path;
    } else if (!notes.empty() || !files.DamagedCopies().empty()) {
        out.warning = "profile: " + file + " is missing; " + notes +
                      "no copy of it holds anything readable, so the game starts a new profile";
    }
    return out;
}

LoadOutcome LoadProfile(ProfileFiles& files) {
    LoadOutcome out;
    const std::string& file = files.Path();
    files.RemoveLeftoverTemporaries();

    ProfileFiles::Read read = files.ReadFile("");
    std::string problem;
    Profile::EntryMap readable;
    switch (read.kind) {
    case Kind::Missing:
        return LoadFromCopies(files);
    case Kind::Unreadable:
        out.inMemoryOnly = true;
        out.warning = "profile: cannot read " + file + " (" + read.why +
                      "); playing on a profile in memory, nothing is saved until the file can be read "
                      "or is moved aside";
        return out;
    case Kind::NotAFile:
        out.refusal = "cannot use " + file + " as the profile: it is " + read.why + "; it is left as it is";
        return out;
    case Kind::Text: {
        Profile::ParseResult parsed = Profile::Parse(read.text);
        if (!parsed.damaged) {
            out.entries = std::move(parsed.entries);
            if (!parsed.duplicates.empty())
                out.warning = "profile: " + file + " gives the key '" + parsed.duplicates.front() +
                              "' more than once; the last value counts";
            return out;
        }
        problem = std::move(parsed.problem);
        readable = std::move(parsed.entries);
        break;
    }
    case Kind::TooLarge:
        problem = "larger than " + std::to_string(ProfileFiles::kMaxFileBytes >> 20) + " MiB";
        break;
    }

    // The last good copy is looked at first: when it is damaged too, it goes aside before this
    // file, so that the newest set-aside copy is the newest data.
    std::string notes;
    std::optional<Copy> copy = CleanBackup(files, notes);
    std::string asidePath;
    std::string error;
    if (!files.SetAside("", asidePath, error)) {
        out.inMemoryOnly = true;
        out.entries = std::move(readable);
        out.warning = "profile: " + file + " is damaged (" + problem + ") and could not be moved aside (" +
                      error + "); " + notes + "playing on its " + std::to_string(out.entries.size()) +
                      " readable entries in memory, nothing is saved until it is moved aside";
        return out;
    }
    out.rewrite = true;
    if (!copy) copy = NewestSetAsideCopy(files);
    std::string start;
    if (!copy || copy->path == asidePath) {
        out.entries = copy ? std::move(copy->entries) : std::move(readable);
        start = "kept its " + std::to_string(out.entries.size()) + " readable entries";
    } else {
        out.entries = std::move(copy->entries);
        start = "restored " + std::to_string(out.entries.size()) + " entries from " +
                (copy->lastGoodCopy ? "its last good copy " : "the copy set aside as ") + copy->path;
    }
    out.warning = "profile: " + file + " was damaged (" + problem + "), moved aside as " + asidePath + "; " +
                  notes + start;
    return out;
}

} // namespace

Profile::Profile() = default;

Profile::Profile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    files_ = std::make_unique<ProfileFiles>(path_);
    if (files_->Refused()) return;
    LoadOutcome loaded = LoadProfile(*files_);
    if (!loaded.refusal.empty()) {
        files_->Refuse(loaded.refusal);
        return;
    }
    entries_ = std::move(loaded.entries);
    dirty_ = loaded.rewrite;
    inMemoryOnly_ = loaded.inMemoryOnly;
    if (!loaded.warning.empty()) LogWarning(loaded.warning);
}

Profile::~Profile() = default;

const std::string& Profile::Refusal() const {
    static const std::string kNone;
    return files_ ? files_->Refusal() : kNone;
}

const char* Profile::KeyProblem(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes) return "key longer than 256 bytes";
    return nullptr;
}

int32_t Profile::GetInt(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (const int32_t* value = std::get_if<int32_t>(&it->second)) return *value;
    // A float that is a whole number in range is that integer; the range test also fails for NaN.
    const float real = std::get<float>(it->second);
    if (real >= -2147483648.0f && real < 2147483648.0f && std::trunc(real) == real)
        return static_cast<int32_t>(real);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, real);
    WarnOtherType(key, "holds the float " + std::string(text, written.ptr) +
                           ", read as an integer, and that is no whole number in the integers' range");
    return 0;
}

float Profile::GetFloat(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return 0.0f;
    if (const float* value = std::get_if<float>(&it->second)) return *value;
    // Integers past 2^24 may have no float of their own.
    const int32_t integer = std::get<int32_t>(it->second);
    const float real = static_cast<float>(integer);
    if (static_cast<int64_t>(real) == integer) return real;
    WarnOtherType(key, "holds the integer " + std::to_string(integer) +
                           ", read as a float, and no float is exactly that number");
    return 0.0f;
}

void Profile::WarnOtherType(std::string_view key, const std::string& why) const {
    if (!otherTypeLogged_.emplace(key).second) return;
    LogWarning("profile: '" + std::string(key) + "' " + why + "; it reads as absent");
}

void Profile::SetInt(std::string_view key, int32_t value) {
    Store(key, value);
}

void Profile::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        LogWarning("profile: ignored a float that is not finite");
        return;
    }
    Store(key, value);
}

void Profile::Store(std::string_view key, Value value) {
    if (const char* problem = KeyProblem(key)) {
        LogWarning(std::string("profile: ignored a value under an unusable key (") + problem + ")");
        return;
    }
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), value);
        dirty_ = true;
        return;
    }
    // Bitwise so that 0.0f -> -0.0f still counts as a change.
    const bool same =
        it->second.index() == value.index() &&
        (std::holds_alternative<int32_t>(value)
             ? std::get<int32_t>(it->second) == std::get<int32_t>(value)
             : std::memcmp(&std::get<float>(it->second), &std::get<float>(value), sizeof(float)) == 0);
    if (same) return;
    it->second = value;
    dirty_ = true;
}

Profile::ParseResult Profile::Parse(std::string_view text) {
    ParseResult result;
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

std::string Profile::Serialize(const EntryMap& entries) {
    std::string out;
    out.reserve(kHeader.size() + 1 + entries.size() * 32 + 32);
    out += kHeader;
    out += '\n';
    char number[32];
    size_t entryLines = 0;
    for (const auto& [key, value] : entries) {
        // The same rules Parse applies, so a saved file never reads back as damaged.
        if (KeyProblem(key)) continue;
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

bool Profile::Fail(const std::string& what) {
    // The engine retries every frame while the disk refuses; say it once until it changes.
    if (what != lastSaveFailure_) LogWarning("profile: cannot save " + path_ + ": " + what);
    lastSaveFailure_ = what;
    return false;
}

// While the file at the path could not be read, saving would destroy it. Once it
// can be read (or is gone), its values take over and this session's fill the rest:
// the session started from nothing, so the file's values are the player's real ones.
bool Profile::RetryUnreadableFile() {
    LoadOutcome loaded = LoadProfile(*files_);
    if (!loaded.refusal.empty()) return Fail(loaded.refusal);
    if (loaded.inMemoryOnly)
        return Fail("the file there could not be read or moved aside, so it is left untouched");
    if (!loaded.warning.empty()) LogWarning(loaded.warning);
    LogWarning("profile: " + path_ + " is usable again; its " + std::to_string(loaded.entries.size()) +
               " entries take over from this session's values");
    for (auto& [key, value] : loaded.entries) entries_.insert_or_assign(key, value);
    inMemoryOnly_ = false;
    dirty_ = true;
    return true;
}

bool Profile::Save() {
    if (!files_) return Fail("no file path");
    if (files_->Refused()) return Fail(files_->Refusal());
    if (inMemoryOnly_ && !RetryUnreadableFile()) return false;

    std::string error;
    std::string backupProblem;
    if (!files_->Replace(Serialize(entries_), error, backupProblem)) return Fail(error);
    dirty_ = false;
    if (!backupProblem.empty()) {
        // Saved all the same: refusing would lose the session to keep an older copy.
        const std::string what = "saved, but could not keep the last good copy (" + backupProblem + ")";
        if (what != lastSaveFailure_) LogWarning("profile: " + what);
        lastSaveFailure_ = what;
        return true;
    }
    lastSaveFailure_.clear();
    return true;
}

} // namespace eng
