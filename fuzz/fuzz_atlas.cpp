// Any bytes may sit where the atlas description should be (a damaged install, a hand edit): loading
// must refuse or accept, never crash, and what it accepts keeps every sprite inside its page, within
// the limits that keep a small file from making the game hold gigabytes.
#include "SpriteAtlas.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

namespace {

// The description is read from a file: one folder of this process, written over for each input.
// Never destroyed, so that the clean-up at exit can still name it.
const std::string& AtlasFolder() {
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zs-fuzz-atlas-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return new std::string(pattern);
    }();
    return *folder;
}

void RemoveAtlasFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(AtlasFolder(), ignored);
}

} // namespace

// The folder goes when the run ends (a run stopped by a finding leaves it for a look).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AtlasFolder();
    std::atexit(RemoveAtlasFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = AtlasFolder();
    {
        std::ofstream out(folder + "/atlas.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    eng::SpriteAtlas atlas;
    std::string error;
    if (!atlas.Load(folder, error)) {
        if (error.empty() || atlas.Present() || !atlas.Pages().empty()) std::abort();
        return 0;
    }
    if (!atlas.Present()) std::abort();
    int64_t pixels = 0;
    for (const eng::AtlasPage& page : atlas.Pages()) {
        if (page.w < 1 || page.h < 1 || page.w > 8192 || page.h > 8192) std::abort();
        if (page.path.rfind(folder + "/", 0) != 0 ||
            page.path.find('/', folder.size() + 1) != std::string::npos)
            std::abort();
        pixels += int64_t(page.w) * page.h;
        std::string bytes, why;
        // No page files are there: reading one is refused, with a reason.
        if (atlas.ReadPage(static_cast<int>(&page - atlas.Pages().data()), bytes, why) || why.empty())
            std::abort();
    }
    if (pixels > int64_t(4) * 4096 * 4096) std::abort();
    // Every sprite the description names is there, inside its page.
    const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    for (const nlohmann::json& sprite : doc.at("sprites")) {
        const eng::SpriteFrame* f = atlas.Find(sprite.at("name").get<std::string>());
        if (!f || f->page < 0 || f->page >= static_cast<int>(atlas.Pages().size())) std::abort();
        const eng::AtlasPage& page = atlas.Pages()[f->page];
        if (f->x < 0 || f->y < 0 || f->w < 1 || f->h < 1 || f->x + f->w > page.w || f->y + f->h > page.h)
            std::abort();
        if (!(f->u0 >= 0 && f->u0 < f->u1 && f->u1 <= 1 && f->v0 >= 0 && f->v0 < f->v1 && f->v1 <= 1))
            std::abort();
        if (!(f->pixelsPerUnit > 0) || !(f->artScale > 0)) std::abort();
    }
    const nlohmann::json sequences = doc.contains("sequences") && doc["sequences"].is_object()
                                         ? doc["sequences"]
                                         : nlohmann::json::object();
    for (const auto& [base, names] : sequences.items())
        if (!atlas.Sequence(base) || atlas.Sequence(base)->size() != names.size()) std::abort();
    return 0;
}
