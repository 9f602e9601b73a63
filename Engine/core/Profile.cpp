#include "Profile.h"

#include "Log.h"
#include "ProfileFiles.h"
#include "ProfileLoad.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace eng {

Profile::Profile() = default;

Profile::Profile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) return;
    files_ = std::make_unique<ProfileFiles>(path_);
    if (files_->Refused()) return;
    ProfileLoad loaded = LoadProfile(*files_);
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
    return ProfileKeyProblem(key);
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
    return ParseProfileText(text);
}

std::string Profile::Serialize(const EntryMap& entries) {
    return ProfileTextOf(entries);
}

bool Profile::Fail(const std::string& what, int errorNumber) {
    saveTrouble_ = errorNumber == ENOSPC || errorNumber == EDQUOT ? SaveTrouble::NoSpace : SaveTrouble::Other;
    // The engine retries every frame while the disk refuses; say it once until it changes.
    if (what != lastSaveFailure_) LogWarning("profile: cannot save " + path_ + ": " + what);
    lastSaveFailure_ = what;
    return false;
}

// While the file at the path could not be read, saving would destroy it. Once it
// can be read (or is gone), its values take over and this session's fill the rest:
// the session started from nothing, so the file's values are the player's real ones.
bool Profile::RetryUnreadableFile() {
    ProfileLoad loaded = LoadProfile(*files_);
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
    if (!files_) {
        Fail("no file path");
        saveTrouble_ = SaveTrouble::None;
        return false;
    }
    if (files_->Refused()) return Fail(files_->Refusal());
    if (inMemoryOnly_ && !RetryUnreadableFile()) return false;

    std::string error;
    std::string backupProblem;
    int errorNumber = 0;
    if (!files_->Replace(Serialize(entries_), error, backupProblem, errorNumber))
        return Fail(error, errorNumber);
    dirty_ = false;
    saveTrouble_ = SaveTrouble::None;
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
