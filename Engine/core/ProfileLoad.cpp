#include "ProfileLoad.h"

#include "ProfileFiles.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace eng {

namespace {

using Kind = ProfileFiles::Read::Kind;

// A copy that still holds the player's data.
struct Copy {
    std::string path;
    ProfileEntries entries;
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
        ProfileParse parsed = ParseProfileText(read.text);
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
        ProfileParse parsed = ParseProfileText(read.text);
        if (!parsed.entries.empty()) return Copy{files.PathOf(suffix), std::move(parsed.entries), false};
    }
    return std::nullopt;
}

// No file at the path: a save killed between its two renames, a run that set a damaged file
// aside and ended before its first save, or a first run.
ProfileLoad LoadFromCopies(ProfileFiles& files) {
    ProfileLoad out;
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

} // namespace

ProfileLoad LoadProfile(ProfileFiles& files) {
    ProfileLoad out;
    const std::string& file = files.Path();
    files.RemoveLeftoverTemporaries();

    ProfileFiles::Read read = files.ReadFile("");
    std::string problem;
    ProfileEntries readable;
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
        ProfileParse parsed = ParseProfileText(read.text);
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

} // namespace eng
