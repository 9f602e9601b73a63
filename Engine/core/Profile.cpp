#include "Profile.h"

#include "Log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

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

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Reads up to `limit` bytes. Returns 0 or the errno of the failure.
int ReadUpTo(int fd, size_t limit, std::string& out) {
    out.clear();
    char buffer[64 * 1024];
    while (out.size() < limit) {
        const size_t want = std::min(sizeof buffer, limit - out.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return 0;
}

const char* KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

bool IsSymlink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct FileRead {
    enum class Kind { Missing, Text, NotAFile, TooLarge, Unreadable };
    Kind kind = Kind::Missing;
    std::string text;
    std::string why; // what the path holds instead of a file, or why it could not be read
};

// Reads a profile-sized regular file. Anything else at the path (a pipe, a device,
// a folder, a huge file) is reported without reading, so it can neither stall nor flood the game.
FileRead ReadProfileFile(const std::string& path) {
    using Kind = FileRead::Kind;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return {Kind::Missing, {}, {}};
        if (IsSymlink(path))
            return {Kind::NotAFile, {}, "a symlink that leads nowhere (" + ErrnoText(error) + ")"};
        return {Kind::Unreadable, {}, ErrnoText(error)};
    }
    if (!S_ISREG(st.st_mode)) return {Kind::NotAFile, {}, KindOfFile(st.st_mode)};
    if (static_cast<uint64_t>(st.st_size) > Profile::kMaxFileBytes) return {Kind::TooLarge, {}, {}};
    // Non-blocking, so that a pipe swapped in after the check cannot stall the game either.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return {Kind::Missing, {}, {}};
        return {Kind::Unreadable, {}, ErrnoText(error)};
    }
    FileRead result{Kind::Text, {}, {}};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = {Kind::NotAFile, {}, KindOfFile(st.st_mode)};
    } else if (const int error = ReadUpTo(fd, Profile::kMaxFileBytes + 1, result.text); error != 0) {
        result = {Kind::Unreadable, {}, ErrnoText(error)};
    } else if (result.text.size() > Profile::kMaxFileBytes) {
        result = {Kind::TooLarge, {}, {}};
    }
    ::close(fd);
    return result;
}

std::string BackupPath(const std::string& file) {
    return file + ".bak";
}

// Fills `entries` from the last good copy when there is one that loads cleanly.
bool ReadLastGoodCopy(const std::string& file, Profile::EntryMap& entries) {
    FileRead copy = ReadProfileFile(BackupPath(file));
    if (copy.kind != FileRead::Kind::Text) return false;
    Profile::ParseResult parsed = Profile::Parse(copy.text);
    if (parsed.damaged) return false;
    entries = std::move(parsed.entries);
    return true;
}

// Numbers N of the `<file>.damaged-N` copies beside the file, in increasing order.
bool DamagedCopyNumbers(const std::string& file, std::vector<uint64_t>& numbers) {
    const fs::path path(file);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string prefix = path.filename().string() + ".damaged-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 || !name.starts_with(prefix))
            continue;
        uint64_t number = 0;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        const auto [ptr, parseError] = std::from_chars(first, last, number);
        if (parseError == std::errc() && ptr == last) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return !ec;
}

// Moves a file that cannot be used out of the way under the next free number, by
// rename (any size, no copy), and drops the oldest copies past the few kept.
bool SetAside(const std::string& file, std::string& asidePath, std::string& error) {
    std::vector<uint64_t> numbers;
    if (!DamagedCopyNumbers(file, numbers)) {
        error = "cannot list its folder";
        return false;
    }
    const uint64_t next = numbers.empty() ? 1 : numbers.back() + 1;
    asidePath = file + ".damaged-" + std::to_string(next);
    if (::rename(file.c_str(), asidePath.c_str()) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    numbers.push_back(next);
    for (size_t i = 0; i + Profile::kKeptDamagedCopies < numbers.size(); ++i) {
        std::error_code ignored;
        fs::remove(file + ".damaged-" + std::to_string(numbers[i]), ignored);
    }
    return true;
}

struct LoadOutcome {
    Profile::EntryMap entries;
    bool inMemoryOnly = false; // a file is there that must not be replaced
    bool rewrite = false;      // the next save should write a clean file
    std::string warning;       // empty when the file loaded cleanly
};

LoadOutcome LoadProfile(const std::string& file) {
    using Kind = FileRead::Kind;
    LoadOutcome out;
    // Left by a save that was killed before its rename; the file itself is complete.
    ::unlink((file + ".tmp").c_str());

    FileRead read = ReadProfileFile(file);
    std::string problem;
    Profile::EntryMap readable;
    switch (read.kind) {
    case Kind::Missing:
        // A save killed between its two renames leaves only the last good copy.
        if (ReadLastGoodCopy(file, out.entries))
            out.warning = "profile: " + file + " is missing; restored " + std::to_string(out.entries.size()) +
                          " entries from its last good copy " + BackupPath(file);
        return out;
    case Kind::Unreadable:
        out.inMemoryOnly = true;
        out.warning = "profile: cannot read " + file + " (" + read.why +
                      "); playing on a profile in memory, nothing is saved until the file can be read "
                      "or is moved aside";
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
    case Kind::NotAFile:
        problem = read.why;
        break;
    case Kind::TooLarge:
        problem = "larger than " + std::to_string(Profile::kMaxFileBytes >> 20) + " MiB";
        break;
    }

    std::string asidePath;
    std::string error;
    if (!SetAside(file, asidePath, error)) {
        out.inMemoryOnly = true;
        out.entries = std::move(readable);
        out.warning = "profile: " + file + " is damaged (" + problem + ") and could not be moved aside (" +
                      error + "); playing on its " + std::to_string(out.entries.size()) +
                      " readable entries in memory, nothing is saved until it is moved aside";
        return out;
    }
    out.rewrite = true;
    std::string start;
    if (ReadLastGoodCopy(file, out.entries)) {
        start = "restored " + std::to_string(out.entries.size()) + " entries from its last good copy " +
                BackupPath(file);
    } else {
        out.entries = std::move(readable);
        start = "kept its " + std::to_string(out.entries.size()) + " readable entries";
    }
    out.warning =
        "profile: " + file + " was damaged (" + problem + "), moved aside as " + asidePath + "; " + start;
    return out;
}

// Saves go through a symlink to its target, so the link stays a link. A link to
// anything but a file is itself what gets set aside.
std::string FileBehind(const std::string& path) {
    if (!IsSymlink(path)) return path;
    struct stat st {};
    const bool dangling = ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
    if (!dangling && !S_ISREG(st.st_mode)) return path;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

} // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {
    filePath_ = FileBehind(path_);
    LoadOutcome loaded = LoadProfile(filePath_);
    entries_ = std::move(loaded.entries);
    dirty_ = loaded.rewrite;
    inMemoryOnly_ = loaded.inMemoryOnly;
    if (!loaded.warning.empty()) LogWarning(loaded.warning);
}

const char* Profile::KeyProblem(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes) return "key longer than 256 bytes";
    return nullptr;
}

int32_t Profile::GetInt(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    const int32_t* value = std::get_if<int32_t>(&it->second);
    return value ? *value : 0;
}

float Profile::GetFloat(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return 0.0f;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : 0.0f;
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
    if (what != lastSaveFailure_) LogWarning("profile: cannot save " + filePath_ + ": " + what);
    lastSaveFailure_ = what;
    return false;
}

// While the file at the path could not be read, saving would destroy it. Once it
// can be read (or is gone), its values take over and this session's fill the rest:
// the session started from nothing, so the file's values are the player's real ones.
bool Profile::RetryUnreadableFile() {
    filePath_ = FileBehind(path_);
    LoadOutcome loaded = LoadProfile(filePath_);
    if (loaded.inMemoryOnly)
        return Fail("the file there could not be read or moved aside, so it is left untouched");
    if (!loaded.warning.empty()) LogWarning(loaded.warning);
    LogWarning("profile: " + filePath_ + " is usable again; its " + std::to_string(loaded.entries.size()) +
               " entries take over from this session's values");
    for (auto& [key, value] : loaded.entries) entries_.insert_or_assign(key, value);
    inMemoryOnly_ = false;
    dirty_ = true;
    return true;
}

bool Profile::Save() {
    if (path_.empty()) return Fail("no file path");
    if (inMemoryOnly_ && !RetryUnreadableFile()) return false;

    const fs::path target(filePath_);
    fs::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return Fail("cannot create folder (" + ec.message() + ")");
    } else {
        folder = ".";
    }

    const std::string tempPath = filePath_ + ".tmp";
    // Created afresh, so nothing planted under that name is written through.
    ::unlink(tempPath.c_str());
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail("cannot create " + tempPath + " (" + ErrnoText(errno) + ")");
    const std::string text = Serialize(entries_);
    int error = 0;
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return Fail("write failed (" + ErrnoText(error) + ")");
    }
    // The file this save replaces becomes the last good copy. A save killed right
    // here leaves no file at the path; the load then starts from that copy.
    const std::string backupPath = BackupPath(filePath_);
    int backupError = 0;
    if (::rename(filePath_.c_str(), backupPath.c_str()) != 0 && errno != ENOENT) backupError = errno;
    if (::rename(tempPath.c_str(), filePath_.c_str()) != 0) {
        error = errno;
        ::unlink(tempPath.c_str());
        return Fail("rename failed (" + ErrnoText(error) + ")");
    }

    // Makes the renames themselves survive a power cut.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Fail("cannot open folder (" + ErrnoText(errno) + ")");
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) error = errno;
    ::close(dirFd);
    if (error != 0) return Fail("folder sync failed (" + ErrnoText(error) + ")");

    dirty_ = false;
    if (backupError != 0) {
        // Saved all the same: refusing would lose the session to keep an older copy.
        const std::string what = "saved, but could not keep the last good copy " + backupPath + " (" +
                                 ErrnoText(backupError) + ")";
        if (what != lastSaveFailure_) LogWarning("profile: " + what);
        lastSaveFailure_ = what;
        return true;
    }
    lastSaveFailure_.clear();
    return true;
}

} // namespace eng
