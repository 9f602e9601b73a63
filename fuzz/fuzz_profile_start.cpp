// Any bytes may be in the profile's folder at a start (a crash, a full disk, a bad sector, an edit):
// the profile, its last good copy, a damaged copy set aside earlier, a leftover temporary file. The
// start must never crash or refuse a folder of plain files; it keeps a clean profile as it is and
// falls back on a clean last good copy; what it starts with saves and loads back unchanged.
#include "Log.h"
#include "Profile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of this process on a memory disk where there is one: a start renames and flushes.
// Never destroyed, so that the clean-up at exit can still name it.
const fs::path& Folder() {
    static const fs::path* folder = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "zs-fuzz-profile-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return new fs::path(pattern);
    }();
    return *folder;
}

void RemoveFolder() {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
}

void Write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

} // namespace

// The folder goes when the run ends (a run stopped by a finding leaves it for a look).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::SetLogSink([](eng::LogLevel, std::string_view) {}), true);
    (void)quiet;
    if (size == 0) return 0;
    // The first byte says which files are there; NUL bytes part their contents, in this order.
    const uint8_t present = data[0];
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int i = 0; i < 3; ++i) {
        const size_t cut = rest.find('\0');
        parts.push_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    const std::string_view mainText = parts[0], backupText = parts[1], asideText = parts[2];

    const fs::path& folder = Folder();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    const fs::path path = folder / "profile.txt";
    if (present & 1) Write(path, mainText);
    if (present & 2) Write(folder / "profile.txt.bak", backupText);
    if (present & 4) Write(folder / "profile.txt.damaged-3", asideText);
    if (present & 8) Write(folder / "profile.txt.tmp-1-1", mainText);

    const eng::Profile::ParseResult main = eng::Profile::Parse(mainText);
    const eng::Profile::ParseResult backup = eng::Profile::Parse(backupText);
    eng::Profile::EntryMap started;
    {
        eng::Profile profile(path.string());
        if (profile.Refused() || profile.InMemoryOnly()) std::abort();
        started = profile.Entries();
        if ((present & 1) && !main.damaged && started != main.entries) std::abort();
        if ((!(present & 1) || main.damaged) && (present & 2) && !backup.damaged && started != backup.entries)
            std::abort();
        profile.SetInt("FuzzSession", 1);
        if (!profile.Save()) std::abort();
    }
    started.insert_or_assign("FuzzSession", int32_t{1});
    eng::Profile again(path.string());
    if (again.Refused() || again.Dirty() || again.Entries() != started) std::abort();
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos) std::abort();
    return 0;
}
