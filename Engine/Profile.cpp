/*
 * Keeps int and float values in memory and moves them to and from a text file, one `type key
 * value` entry a line under a header. Construction with a path calls Load, which reads a bounded
 * amount, runs Parse, keeps the entries it could read and copies a damaged file aside. The setters
 * go through Store, which raises dirty_ on a real change. Save writes Serialize's text to a
 * temporary file, flushes it, renames it over the old one and lowers dirty_ only when every step
 * succeeded.
 */
#include "Profile.h"

#include "Log.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace eng {

namespace {

constexpr std::string_view kHeader = "# zombie-shooter profile 1";
// Counts decoded bytes. Escaping can triple a key, so one at the limit may take 768 characters in
// the file.
constexpr size_t kMaxKeyBytes = 256;
// A real profile is a few kilobytes; anything past this is not ours.
constexpr size_t kMaxFileBytes = 4u << 20;

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Bytes written as they are; everything else becomes %XX so a key stays one token.
bool IsPlainKeyByte(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '%';
}

bool IsValidKey(std::string_view key) {
    return !key.empty() && key.size() <= kMaxKeyBytes;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An escaped byte becomes % and its high and low hex digits: a space, 0x20, is written as %20 and
// % itself as %25, so `high score` goes out as `high%20score`. DecodeKey undoes this.
void AppendEscapedKey(std::string& out, std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : key) {
        // Plain char may be signed, and a negative value shifted right would index outside kHex.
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
        // Two digits must follow the %. In `a%4` the % is at 1, and 1 + 2 reaches the size of 3,
        // so the escape is cut short.
        if (i + 2 >= token.size()) return "bad escape in key";
        const int high = HexDigit(token[i + 1]);
        const int low = HexDigit(token[i + 2]);
        if (high < 0 || low < 0) return "bad escape in key";
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes) return "key too long";
    return nullptr;
}

// Floats in the file are plain decimal text as std::to_chars writes it. Older C++ libraries (the
// browser build's) lack std::from_chars for floats; strtof reads the same text there, once signs,
// spaces and hex forms, which from_chars refuses, are refused first.
std::from_chars_result ReadFloat(const char* first, const char* last, float& number) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    return std::from_chars(first, last, number);
#else
    // strtof needs a terminated string, which a slice of a line is not.
    const std::string text(first, last);
    if (text.empty() || text.find_first_of("+ \t\n\v\f\rxX") != std::string::npos)
        return {first, std::errc::invalid_argument};
    char* end = nullptr;
    // strtof sets errno on a range error but does not reset it on success, so an older ERANGE
    // would look like a fresh one.
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    number = parsed;
    return {ptr, std::errc()};
#endif
}

// Succeeds only when the number fills the whole token: with `12x` the reader stops at the x, ptr
// falls short of last and the token is refused. 2147483648 is one past the largest int32_t and
// gives "integer out of range". `value` is written on success only.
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
        // The number readers accept words such as `inf` and `nan`, so those have to be turned away
        // here.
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
        // Further tokens are counted but not stored, so ParseLine can tell too many from enough
        // without the array being overrun.
        if (count < 4) tokens[count] = line.substr(start, i - start);
        ++count;
    }
    return count;
}

// Returns nullptr when the line was an entry (stored in `entries`) or a blank/comment line.
const char* ParseLine(std::string_view line, std::map<std::string, Profile::Value, std::less<>>& entries,
                      std::string& keyScratch) {
    // Parse cuts at \n, so a file with \r\n line ends leaves the \r here, where the control
    // character check would refuse it.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (char c : line) {
        if (IsControl(static_cast<unsigned char>(c)) && !IsSeparator(c)) return "not text";
    }
    std::string_view tokens[4];
    const size_t count = SplitTokens(line, tokens);
    // A # opens a comment only at the start of the first token; inside a key it is an ordinary
    // byte.
    if (count == 0 || tokens[0].front() == '#') return nullptr;
    if (tokens[0] != "int" && tokens[0] != "float") return "unknown type word";
    if (count < 3) return "missing value";
    if (count > 3) return "trailing garbage";
    if (const char* problem = DecodeKey(tokens[1], keyScratch)) return problem;
    Profile::Value value;
    if (const char* problem = ParseValue(tokens[0], tokens[2], value)) return problem;
    // A key that occurs twice keeps the later line, even when the two types differ.
    entries.insert_or_assign(keyScratch, value);
    return nullptr;
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// write may take fewer bytes than offered or be interrupted by a signal, so this loops until
// nothing is left. On false, errno still holds the cause for the caller to read.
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
        // End of file counts as success, so `out` may be shorter than the limit. CopyFile takes an
        // empty `out` with a return of 0 as the end of its input.
        if (got == 0) break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return 0;
}

// Copies the whole file (not just the part we read) so the broken profile can be looked at later.
std::string CopyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return ErrnoText(errno);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        // Taken before close, which may change errno itself.
        const int error = errno;
        ::close(in);
        return ErrnoText(error);
    }
    std::string chunk;
    int error = 0;
    for (;;) {
        error = ReadUpTo(in, 1u << 20, chunk);
        if (error != 0 || chunk.empty()) break;
        if (!WriteAll(out, chunk)) {
            error = errno;
            break;
        }
    }
    ::close(in);
    // close can report a write that failed late, so its result counts too, unless an earlier error
    // is already held.
    if (::close(out) != 0 && error == 0) error = errno;
    return error == 0 ? std::string() : ErrnoText(error);
}

} // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {
    Load();
}

// Types are not converted: a key that holds the float 2.5 reads 0 here, just like an absent one.
// GetFloat treats a stored int the same way.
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

// Serialize leaves such a value out of the file, so refusing it here keeps memory and disk alike.
// Whatever the key held before stays.
void Profile::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        LogWarning("profile: ignored a float that is not finite");
        return;
    }
    Store(key, value);
}

void Profile::Store(std::string_view key, Value value) {
    if (!IsValidKey(key)) {
        LogWarning("profile: ignored a key that is empty or longer than 256 bytes");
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
    // dirty_ is left alone, so setting an unchanged value every frame causes no save. The index
    // test above has to come first: std::get throws when the variant holds the other type, and
    // replacing int 1 with float 1 is a change.
    if (same) return;
    it->second = value;
    dirty_ = true;
}

// Skips a bad line and goes on, so one broken entry costs only itself. Each problem marks the
// result as damaged, but only the first is kept as text.
Profile::ParseResult Profile::Parse(std::string_view text) {
    ParseResult result;
    auto noteProblem = [&result](std::string problem) {
        if (!result.damaged) result.problem = std::move(problem);
        result.damaged = true;
    };

    std::string key;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A newline at the very end leaves `text` empty and ends the loop, so it does not count as
        // a further line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (lineNumber == 1) {
            std::string_view header = line;
            if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
            if (header == kHeader) continue;
            noteProblem("missing header");
            // Still try it: the header may be what got lost, not the entries.
        }
        if (const char* problem = ParseLine(line, result.entries, key)) {
            noteProblem("line " + std::to_string(lineNumber) + ": " + problem);
        }
    }
    // Only zero bytes of input get here with no line counted. A file with nothing but the header
    // is valid and has no entries.
    if (lineNumber == 0) noteProblem("empty file");
    return result;
}

// The map is sorted by key, so equal entries give the same text whatever order they were set in.
std::string Profile::Serialize(const std::map<std::string, Value, std::less<>>& entries) {
    std::string out;
    out.reserve(kHeader.size() + 1 + entries.size() * 32);
    out += kHeader;
    out += '\n';
    char number[32];
    for (const auto& [key, value] : entries) {
        // The same rules Parse applies, so a saved file never reads back as damaged.
        if (!IsValidKey(key)) continue;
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
        // to_chars writes no terminator; written.ptr marks the end of the digits.
        out.append(number, written.ptr);
        out += '\n';
    }
    return out;
}

void Profile::Load() {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist yet is the normal first start and is not worth a warning.
        if (errno != ENOENT)
            LogWarning("profile: cannot read " + path_ + " (" + ErrnoText(errno) + "), starting empty");
        return;
    }
    std::string text;
    // The one byte past the limit tells a file of exactly 4 MiB, which is accepted, from a larger
    // one.
    const int error = ReadUpTo(fd, kMaxFileBytes + 1, text);
    ::close(fd);
    if (error != 0) {
        LogWarning("profile: cannot read " + path_ + " (" + ErrnoText(error) + "), starting empty");
        return;
    }

    const bool huge = text.size() > kMaxFileBytes;
    if (huge) {
        text.resize(kMaxFileBytes);
        const size_t lastNewline = text.rfind('\n');
        // Drops the line that the limit cut through: `int score 1234` cut to `int score 12` would
        // pass as a valid entry with a wrong value. Without a newline nothing is kept.
        text.resize(lastNewline == std::string::npos ? 0 : lastNewline + 1);
    }
    ParseResult parsed = Parse(text);
    entries_ = std::move(parsed.entries);
    if (huge) {
        // The size takes the place of any problem Parse noted in the part that was read.
        parsed.damaged = true;
        parsed.problem = "larger than 4 MiB";
    }
    if (!parsed.damaged) return;

    // Rewrite a clean file at the next save so the damage is reported once, not at every start.
    dirty_ = true;
    const std::string copyPath = path_ + ".damaged";
    // The copy has to be made now, because the next successful Save puts a new file in place of
    // the damaged one.
    const std::string copyError = CopyFile(path_, copyPath);
    std::string message = "profile: " + path_ + " was damaged (" + parsed.problem + "), kept " +
                          std::to_string(entries_.size()) + " entries, ";
    message += copyError.empty() ? "copy saved as " + copyPath
                                 : "could not copy it to " + copyPath + " (" + copyError + ")";
    LogWarning(message);
}

bool Profile::Save() {
    const auto fail = [this](const std::string& what) {
        // The engine retries every frame while the disk refuses; say it once until it changes.
        if (what != lastSaveFailure_) LogWarning("profile: cannot save " + path_ + ": " + what);
        lastSaveFailure_ = what;
        return false;
    };
    if (path_.empty()) return fail("no file path");

    const std::filesystem::path target(path_);
    std::filesystem::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot create folder (" + ec.message() + ")");
    } else {
        // A bare file name has no parent path and lives in the current folder; the sync after the
        // rename needs a name it can open.
        folder = ".";
    }

    // Sits next to the target because rename does not work across file systems. Within one it
    // replaces the target in a single step, so a reader finds the old file or the new one and not
    // a mixture.
    const std::string tempPath = path_ + ".tmp";
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tempPath + " (" + ErrnoText(errno) + ")");
    const std::string text = Serialize(entries_);
    int error = 0;
    // The bytes have to be on disk before the rename. Otherwise a power cut could leave the
    // profile's name on an empty or partial file, with the old one gone.
    if (!WriteAll(fd, text) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return fail("write failed (" + ErrnoText(error) + ")");
    }
    if (::rename(tempPath.c_str(), path_.c_str()) != 0) {
        error = errno;
        ::unlink(tempPath.c_str());
        return fail("rename failed (" + ErrnoText(error) + ")");
    }

    // Makes the rename itself survive a power cut.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail("cannot open folder (" + ErrnoText(errno) + ")");
    // Some file systems cannot sync a folder and answer with EINVAL or ENOTSUP, which does not
    // count as a failed save.
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) error = errno;
    ::close(dirFd);
    if (error != 0) return fail("folder sync failed (" + ErrnoText(error) + ")");

    // When only the folder step fails, the new file is already in place, yet dirty_ keeps its
    // value, so a set flag makes SaveIfDirty write again.
    dirty_ = false;
    lastSaveFailure_.clear();
    return true;
}

} // namespace eng
