/*
 * Turns a recorded match into line-based text and back, and moves that text to and from disk.
 * Serialize writes a magic line, the version, scene, random state, profile entries, frames and
 * checks, then an end line; Parse expects the same order and refuses a text that departs from it,
 * with a reason. Floats travel as the hex of their bits, so nothing is lost to decimal rounding.
 * ReadReplayFile vets the file before Parse sees its text, while WriteReplayFile takes finished
 * text and builds it under a temporary name first.
 */
#include "Replay.h"

#include "Profile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// Copies the bits unchanged, so 1.0f gives 0x3f800000.
uint32_t BitsOf(float v) {
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float FromBits(uint32_t b) {
    float v = 0;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

std::string Hex(uint64_t v, int digits) {
    // Room for the 16 digits of a 64-bit value and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(v));
    return text;
}

// Splits `line` at single spaces; an empty word (two spaces, a space at an end) is no word.
bool Words(std::string_view line, std::vector<std::string_view>& out) {
    // The words are views into the line, so they last only as long as the text being parsed.
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t space = line.find(' ', start);
        std::string_view w = line.substr(start, space == std::string_view::npos ? line.npos : space - start);
        if (w.empty()) return false;
        out.push_back(w);
        if (space == std::string_view::npos) return true;
        start = space + 1;
    }
}

// Takes exactly `digits` lower-case digits, as Hex writes them, so a value has a single accepted
// spelling.
bool HexWord(std::string_view w, int digits, uint64_t& out) {
    if (static_cast<int>(w.size()) != digits) return false;
    for (char c : w)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return std::from_chars(w.data(), w.data() + w.size(), out, 16).ec == std::errc{};
}

bool FloatWord(std::string_view w, float& out) {
    uint64_t bits = 0;
    if (!HexWord(w, 8, bits)) return false;
    out = FromBits(static_cast<uint32_t>(bits));
    // Bits such as 7f800000 are valid hex but spell infinity, so they are refused here.
    return std::isfinite(out);
}

template <typename T> bool NumberWord(std::string_view w, T& out) {
    // "0" passes but "07" does not. A leading minus is left to from_chars, which takes it for
    // signed types only.
    if (w.empty() || (w.size() > 1 && w[0] == '0') || w[0] == '+') return false;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc{} && end == w.data() + w.size();
}

bool StickWord(std::string_view x, std::string_view y, Vec2& out) {
    return FloatWord(x, out.x) && FloatWord(y, out.y) && std::fabs(out.x) <= 1 && std::fabs(out.y) <= 1;
}

// Reads the text line by line; every line, the last one too, ends with a newline.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) return false;
        size_t nl = text_.find('\n', at_);
        if (nl == std::string_view::npos) return false; // cut off inside its last line
        line = text_.substr(at_, nl - at_);
        at_ = nl + 1;
        // Counts the lines handed out, so an error message names the line last read.
        ++number_;
        return true;
    }
    size_t Number() const { return number_; }
    // Stays false when unfinished text without a newline is left, which Next alone would report
    // like a plain end.
    bool AtEnd() const { return at_ >= text_.size(); }

  private:
    std::string_view text_;
    size_t at_ = 0, number_ = 0;
};

} // namespace

std::string Replay::Serialize() const {
    std::string out;
    out.reserve(64 + frames.size() * 40);
    out += kMagic;
    out += "\nversion " + version + "\nscene " + std::to_string(scene) + "\nrandom " + Hex(random[0], 16) +
           " " + Hex(random[1], 16) + "\n";
    for (const auto& [key, value] : prefs) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            out += "pref i " + key + " " + std::to_string(*i) + "\n";
        else
            out += "pref f " + key + " " + Hex(BitsOf(std::get<float>(value)), 8) + "\n";
    }
    out += "frames " + std::to_string(frames.size()) + "\n";
    // A frame like the one before it, with nothing pressed, is counted into a run: "= N".
    size_t run = 0;
    // Writes the pending run, if there is one, and starts counting afresh.
    auto endRun = [&] {
        if (run) out += "= " + std::to_string(run) + "\n";
        run = 0;
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        const ReplayFrame& f = frames[i];
        // Presses and pauses are one-off events, so a frame that has one gets its own line. The
        // frame after it can still join a run, because the comparison ignores what the previous
        // frame pressed: a press followed by three otherwise equal frames ends in "= 3".
        const bool plain = f.presses.empty() && f.pause == 0;
        if (i > 0 && plain && f.held == frames[i - 1].held && f.touch == frames[i - 1].touch &&
            f.dt == frames[i - 1].dt && f.move == frames[i - 1].move && f.aim == frames[i - 1].aim &&
            BitsOf(f.dt) == BitsOf(frames[i - 1].dt)) {
            ++run;
            continue;
        }
        // The run repeats the frame line already written, so it has to go out before the next one.
        endRun();
        out += Hex(BitsOf(f.dt), 8) + " " + Hex(BitsOf(f.move.x), 8) + " " + Hex(BitsOf(f.move.y), 8) + " " +
               Hex(BitsOf(f.aim.x), 8) + " " + Hex(BitsOf(f.aim.y), 8);
        // Parse relies on this order of words: pause, held sticks, touches, then presses.
        if (f.pause) out += f.pause > 0 ? " bg" : " fg";
        if (f.held) out += " h" + std::to_string(f.held);
        if (f.touch) out += " t" + std::to_string(f.touch);
        for (int p : f.presses) out += " p" + std::to_string(p);
        out += "\n";
    }
    // Without this a match that ends in a run would lose those frames and fall short of its frame
    // count.
    endRun();
    for (const ReplayCheck& c : checks)
        out += "check " + std::to_string(c.frame) + " " + Hex(c.hash, 16) + "\n";
    out += "end " + std::to_string(end.frame) + " " + Hex(end.hash, 16) + "\n";
    return out;
}

bool Replay::Parse(std::string_view text, Replay& out, std::string& error) {
    // Cleared first, so that the early refusals below also leave an empty replay behind.
    out = Replay{};
    if (text.size() > kMaxFileBytes) {
        error = "the replay is larger than any match makes (" + std::to_string(text.size()) + " bytes)";
        return false;
    }
    Lines lines(text);
    std::string_view line;
    std::vector<std::string_view> w;
    // Refuses the line last read and drops whatever was parsed up to there.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lines.Number()) + ": " + what;
        out = Replay{};
        return false;
    };
    auto next = [&](const char* expected) {
        if (!lines.Next(line)) {
            error = std::string("the replay ends before its ") + expected + " (cut short?)";
            out = Replay{}; // nothing of a refused file is kept
            return false;
        }
        return true;
    };

    if (!lines.Next(line) || line != kMagic) {
        error = "not a replay of this game (it does not start with \"" + std::string(kMagic) + "\")";
        return false;
    }
    if (!next("version")) return false;
    // "version " is 8 bytes long, so a size of 8 means an empty version and 72 allows 64
    // characters.
    if (line.rfind("version ", 0) != 0 || line.size() == 8 || line.size() > 72) return fail("no version");
    out.version = std::string(line.substr(8));
    for (char c : out.version)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return fail("the version is not plain text");

    if (!next("scene")) return false;
    if (!Words(line, w) || w.size() != 2 || w[0] != "scene" || !NumberWord(w[1], out.scene) || out.scene > 99)
        return fail("no scene index from 0 to 99");
    if (!next("random source")) return false;
    // An all-zero state is refused because the xorshift source would return zero from it forever.
    if (!Words(line, w) || w.size() != 3 || w[0] != "random" || !HexWord(w[1], 16, out.random[0]) ||
        !HexWord(w[2], 16, out.random[1]) || (out.random[0] == 0 && out.random[1] == 0))
        return fail("no state of the random source");

    for (;;) {
        if (!next("frames")) return false;
        if (!Words(line, w)) return fail("not a line of a replay");
        // The first line that is not a profile entry ends the loop; its words stay in `w` and are
        // checked as the frame count below.
        if (w[0] != "pref") break;
        if (w.size() != 4 || (w[1] != "i" && w[1] != "f"))
            return fail("a profile entry is not \"pref i|f KEY VALUE\"");
        if (Profile::KeyProblem(w[2])) return fail("a profile key the store would refuse");
        if (out.prefs.size() >= kMaxPrefs) return fail("more profile entries than a profile holds");
        Pref value;
        if (w[1] == "i") {
            int32_t i = 0;
            // NumberWord sees a leading zero only in first place, so "-0" and "-05" are caught
            // here.
            if (w[3].rfind("-0", 0) == 0 || !NumberWord(w[3], i))
                return fail("a profile integer is not a 32-bit number");
            value = i;
        } else {
            float f = 0;
            if (!FloatWord(w[3], f)) return fail("a profile float is not finite");
            value = f;
        }
        // emplace leaves an existing key alone and reports it, which turns a repeated key into a
        // refusal.
        if (!out.prefs.emplace(std::string(w[2]), value).second) return fail("a profile key given twice");
    }
    size_t count = 0;
    if (w.size() != 2 || w[0] != "frames" || !NumberWord(w[1], count)) return fail("no frame count");
    if (count > kMaxFrames) return fail("more frames than four hours of a match");
    // The count is checked against the lines, so a lying header cannot reserve memory.
    out.frames.reserve(std::min<size_t>(count, text.size() / 8 + 1));

    while (out.frames.size() < count) {
        if (!next("frames")) return false;
        if (!Words(line, w)) return fail("not a frame");
        if (w[0] == "=") {
            size_t run = 0;
            if (out.frames.empty() || w.size() != 2 || !NumberWord(w[1], run) || run == 0)
                return fail("a run of frames without a frame before it or a count");
            // The loop condition keeps the subtraction from wrapping. With a count of 10 and 4
            // frames read, a run may be 6 at most, so a short line cannot grow the vector past the
            // checked count.
            if (run > count - out.frames.size()) return fail("more frames than the replay says it has");
            // A run repeats the sticks, time step and holds of the last frame, but not its presses
            // or pause, matching what Serialize folds away.
            ReplayFrame same = out.frames.back();
            same.presses.clear();
            same.pause = 0;
            out.frames.insert(out.frames.end(), run, same);
            continue;
        }
        ReplayFrame f;
        if (w.size() < 5 || !FloatWord(w[0], f.dt) || !(f.dt > 0) || f.dt > kMaxDt)
            return fail("a frame without a time step above 0 and up to 1 s");
        if (!StickWord(w[1], w[2], f.move) || !StickWord(w[3], w[4], f.aim))
            return fail("a stick deflection outside [-1, 1]");
        // The optional words have a fixed order. A pause counts only right after the sticks, and
        // holds and touches must come before the presses. Each of these three is taken once; a
        // second one falls through to the press check and is refused.
        for (size_t i = 5; i < w.size(); ++i) {
            if ((w[i] == "bg" || w[i] == "fg") && i == 5 && f.pause == 0) {
                f.pause = w[i] == "bg" ? 1 : -1;
                continue;
            }
            if (w[i].size() == 2 && w[i][0] == 'h' && w[i][1] >= '1' && w[i][1] <= '3' && f.held == 0 &&
                f.presses.empty()) {
                // The digit is a two-bit mask, 1 to 3. With "h3", "t1" is accepted; with "h1",
                // "t2" is refused, because 2 & ~1 leaves a bit that is not held.
                f.held = w[i][1] - '0';
                continue;
            }
            // Only a held stick can be held by a touch.
            if (w[i].size() == 2 && w[i][0] == 't' && w[i][1] >= '1' && w[i][1] <= '3' && f.touch == 0 &&
                f.presses.empty() && ((w[i][1] - '0') & ~f.held) == 0) {
                f.touch = w[i][1] - '0';
                continue;
            }
            int press = 0;
            if (w[i].size() < 2 || w[i][0] != 'p' || !NumberWord(w[i].substr(1), press) || press > 1000000)
                return fail("a frame's word is neither a press nor a pause");
            if (f.presses.size() >= kMaxPressesPerFrame)
                return fail("more presses in one frame than fingers make");
            f.presses.push_back(press);
        }
        out.frames.push_back(std::move(f));
    }
    for (;;) {
        if (!next("end")) return false;
        ReplayCheck c;
        if (!Words(line, w) || w.size() != 3 || (w[0] != "check" && w[0] != "end") ||
            !NumberWord(w[1], c.frame) || !HexWord(w[2], 16, c.hash))
            return fail("neither a check nor the end");
        // Check frames must rise strictly, but the first may be frame 0, which is why an empty
        // list is told apart from a last check at 0. The end line is exempt, so it may share its
        // frame with the last check.
        const uint64_t after = out.checks.empty() ? 0 : out.checks.back().frame;
        if (c.frame > count || (w[0] == "check" && (c.frame <= after && !out.checks.empty())))
            return fail("a check out of order or past the last frame");
        if (w[0] == "end") {
            if (c.frame != count) return fail("the end does not come after the last frame");
            out.end = c;
            break;
        }
        if (out.checks.size() >= count + 1) return fail("more checks than frames");
        out.checks.push_back(c);
    }
    // Catches a trailing fragment without a newline as well as whole extra lines.
    if (!lines.AtEnd()) return fail("more after the end");
    return true;
}

bool ReadReplayFile(const std::string& path, Replay& out, std::string& error) {
    auto refuse = [&](const std::string& why) {
        // `why` may be `error` itself: the new text is built in full before it is assigned.
        error = "cannot play the replay " + path + ": " + why;
        return false;
    };
    // O_NONBLOCK: a pipe at the path must not hold the game waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // With O_NOFOLLOW, open fails with ELOOP when the last part of the path is a symbolic link.
    if (fd < 0) return refuse(errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    struct stat st {};
    std::string text;
    // Asks the open descriptor, not the path, so the type and size belong to the very file that is
    // read.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        ok = false, error = "it is not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > Replay::kMaxFileBytes)
        ok = false, error = "it is larger than any match makes (" + std::to_string(st.st_size) + " bytes)";
    else {
        text.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < text.size()) {
            ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            // An early end or a read error leaves a shorter text, which is then cut to what
            // arrived and judged by Parse.
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (!ok) return refuse(error);
    if (!Replay::Parse(text, out, error)) return refuse(error);
    return true;
}

bool WriteReplayFile(const std::string& path, const std::string& text, std::string& error) {
    auto refuse = [&](const std::string& why) {
        error = "cannot write the replay " + path + ": " + why;
        return false;
    };
    if (path.empty() || path.back() == '/') return refuse("it names no file");
    // What is at the path now decides: nothing, or a regular file that is one of our replays.
    struct stat st {};
    bool replacing = false;
    // lstat looks at a link itself instead of what it points to, so the check below can see it.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return refuse("it is a symbolic link");
        if (!S_ISREG(st.st_mode)) return refuse("it is not a regular file");
        Replay old;
        std::string why;
        char head[64] = {};
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ssize_t n = fd >= 0 ? ::read(fd, head, Replay::kMagic.size() + 1) : -1;
        if (fd >= 0) ::close(fd);
        // The newline is read along with the magic, so a longer first line that merely starts the
        // same does not count as a replay.
        if (n != static_cast<ssize_t>(Replay::kMagic.size() + 1) ||
            std::string_view(head, Replay::kMagic.size()) != Replay::kMagic ||
            head[Replay::kMagic.size()] != '\n')
            return refuse("a file that is not a replay is there, and it stays");
        replacing = true;
    } else if (errno != ENOENT)
        return refuse(std::strerror(errno));

    // Sits beside the target, because rename and link do not work across file systems. The process
    // id keeps two running games apart, and O_EXCL refuses a name that is already taken.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return refuse(std::strerror(errno));
    size_t put = 0;
    while (put < text.size()) {
        ssize_t n = ::write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<size_t>(n);
    }
    // Synced before it gets its final name, so that a crash does not leave that name on data that
    // never reached the disk.
    const bool written = put == text.size() && ::fsync(fd) == 0;
    // Kept now, since close and unlink may overwrite errno before the message is made.
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return refuse(std::strerror(writeErrno));
    }
    // A new file takes a free name only (link fails when something appeared there meanwhile);
    // an earlier replay is replaced in one step.
    bool placed = false, linked = false;
    // rename swaps the old replay for the new one in a single step, so a reader finds one or the
    // other whole.
    if (replacing)
        placed = ::rename(temporary.c_str(), path.c_str()) == 0;
    else {
        // link adds a second name to the same file, so on success the temporary name still has to
        // be removed; after a rename it is already gone.
        placed = linked = ::link(temporary.c_str(), path.c_str()) == 0;
        // A file system without hard links (a memory card's, the browser's): the name is looked at
        // once more just before the rename, the nearest it offers.
        if (!placed && (errno == EMLINK || errno == EPERM || errno == ENOTSUP || errno == ENOSYS)) {
            // A name that is now taken is reported as EEXIST. Only ENOENT lets the rename go
            // ahead; another lstat error stays in errno for the message.
            if (::lstat(path.c_str(), &st) == 0)
                errno = EEXIST;
            else if (errno == ENOENT)
                placed = ::rename(temporary.c_str(), path.c_str()) == 0;
        }
    }
    // Saved before unlink can change it.
    const int placeErrno = errno;
    if (linked || !placed) ::unlink(temporary.c_str());
    if (!placed)
        return refuse(placeErrno == EEXIST ? "something else appeared there" : std::strerror(placeErrno));
    return true;
}

} // namespace eng
