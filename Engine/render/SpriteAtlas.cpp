/*
 * Reads a sprite atlas description, checks it against fixed limits, and then serves sprite frames,
 * named sequences and the raw bytes of page files. Load fills the page, frame and sequence tables
 * that the other methods look things up in. Pages are parsed before sprites, because each sprite
 * is checked against its page and takes its texture coordinates from that page's size. Loading
 * opens no picture; ReadFastPage and ReadPage fetch the files later by page index, under the root
 * that Load remembered. The asset resolver at the end sends sprite names to the atlas and other
 * names to a clip callback.
 */
#include "SpriteAtlas.h"

#include "DataFile.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game's atlas: about 40 KB of description, 200 sprites, six pages of at most
// 2048x2048. The limits leave room for far more art and stop a small file from
// making the game decode or hold gigabytes.
constexpr size_t kMaxDescriptionBytes = 2u << 20;
constexpr size_t kMaxSprites = 16384;
constexpr size_t kMaxPages = 64;
constexpr int kMaxPageSide = 8192;
constexpr int64_t kMaxPagePixels = int64_t(4096) * 4096; // 64 MiB decoded
constexpr int64_t kMaxAtlasPixels = 4 * kMaxPagePixels;  // all pages together
constexpr size_t kMaxPageBytes = 64u << 20;

// A whole number from lo to hi under `key`: false with `why` otherwise (never a wrapped or cut value).
bool WholeNumber(const json& holder, const char* key, int lo, int hi, int& out, std::string& why) {
    auto it = holder.find(key);
    // A missing key fails here, unlike in Number, which has a fallback. The range is compared only
    // once the conversion has succeeded.
    if (it == holder.end() || !JsonToInt(*it, out) || out < lo || out > hi) {
        why = std::string("'") + key + "' must be a whole number from " + std::to_string(lo) + " to " +
              std::to_string(hi);
        return false;
    }
    return true;
}

// A finite number from lo to hi under `key`, or `fallback` when absent.
bool Number(const json& holder, const char* key, float lo, float hi, float fallback, float& out,
            std::string& why) {
    auto it = holder.find(key);
    if (it == holder.end()) {
        out = fallback;
        return true;
    }
    if (!IsFiniteFloat(*it) || !(it->get<float>() >= lo && it->get<float>() <= hi)) {
        why = std::string("'") + key + "' must be a number from " + FloatJson(lo).dump() + " to " +
              FloatJson(hi).dump();
        return false;
    }
    out = it->get<float>();
    return true;
}

// A page names a file of the atlas folder itself.
bool PlainFileName(const std::string& name) {
    // Both kinds of slash are refused on every platform, so "sub/a.png" and "sub\a.png" fail
    // alike.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// The caller makes sure that four bytes exist from `at`. Each goes through uint8_t first, because
// a signed char of 0xFF would otherwise widen to 0xFFFFFFFF and spoil the higher bytes. Bytes 00
// 00 08 00 give 2048.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

} // namespace

// Replaces whatever was loaded before, so pointers handed out earlier by Find and Sequence are
// dead after this call. `error` is written only when the result is false.
bool SpriteAtlas::Load(const std::string& atlasDir, std::string& error, const std::string& dataDir) {
    present_ = false;
    root_ = dataDir.empty() ? atlasDir : dataDir;
    pages_.clear();
    frames_.clear();
    sequences_.clear();
    fs::path file = fs::path(atlasDir) / "atlas.json";
    const std::string label = file.string();
    DataFileRead read = ReadDataFile(label, kMaxDescriptionBytes, root_);
    // Having no atlas is not an error: present_ stays false, and Find then makes up white frames.
    if (read.missing) return true;
    if (!read.ok) {
        error = label + ": " + read.why;
        return false;
    }
    json doc = json::parse(read.text, nullptr, false);
    // Parsing does not throw; a syntax error gives a discarded value. The object test must come
    // before the lookups, since indexing another kind of value by key throws. On this non-const
    // object an absent key yields null, which then fails the array test.
    if (doc.is_discarded() || !doc.is_object() || !doc["pages"].is_array() || !doc["sprites"].is_array()) {
        error = label + ": not an atlas description (needs \"pages\" and \"sprites\")";
        return false;
    }
    const json& pages = doc["pages"];
    const json& sprites = doc["sprites"];
    if (pages.size() > kMaxPages) {
        error = label + ": more than " + std::to_string(kMaxPages) + " pages";
        return false;
    }
    if (sprites.size() > kMaxSprites) {
        error = label + ": more than " + std::to_string(kMaxSprites) + " sprites";
        return false;
    }
    // Empties the tables so that a failure halfway leaves no partial atlas, and returns false so
    // that callers can return its result directly.
    auto fail = [&](const std::string& what) {
        error = label + ": " + what;
        pages_.clear();
        frames_.clear();
        sequences_.clear();
        return false;
    };
    std::string why;
    float scale = 1;
    if (!Number(doc, "scale", 0.001f, 1000, 1, scale, why)) return fail(why);
    int64_t pixels = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const json& p = pages[i];
        const std::string where = "page " + std::to_string(i);
        // These are const objects, where indexing an absent key is undefined, so contains() has to
        // come first.
        if (!p.is_object() || !p.contains("file") || !p["file"].is_string())
            return fail(where + " needs a \"file\"");
        const std::string name = p["file"].get<std::string>();
        if (!PlainFileName(name))
            return fail(where + " names '" + name + "', which is not a file of the atlas folder");
        AtlasPage page;
        page.path = (fs::path(atlasDir) / name).string();
        if (!WholeNumber(p, "w", 1, kMaxPageSide, page.w, why) ||
            !WholeNumber(p, "h", 1, kMaxPageSide, page.h, why))
            return fail(where + ": " + why);
        const int64_t area = int64_t(page.w) * page.h;
        // The side limit alone is not enough: 8192x2048 is exactly 16777216 pixels and passes,
        // while 8192x8192 passes the side check and fails here.
        if (area > kMaxPagePixels)
            return fail(where + " is " + std::to_string(page.w) + "x" + std::to_string(page.h) +
                        ", more than " + std::to_string(kMaxPagePixels >> 20) + " million pixels");
        pixels += area;
        if (pixels > kMaxAtlasPixels)
            return fail("the pages hold more than " + std::to_string(kMaxAtlasPixels >> 20) +
                        " million pixels");
        if (auto o = p.find("opaque"); o != p.end()) {
            if (!o->is_boolean()) return fail(where + ": 'opaque' must be true or false");
            page.opaque = o->get<bool>();
        }
        pages_.push_back(page);
    }
    for (const json& s : sprites) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
            return fail("every sprite needs a \"name\"");
        auto f = std::make_unique<SpriteFrame>();
        f->name = s["name"].get<std::string>();
        const std::string where = "sprite '" + f->name + "'";
        // With no pages the upper bound is -1, so any sprite is refused and pages_[f->page] below
        // always has an element.
        if (!WholeNumber(s, "page", 0, static_cast<int>(pages_.size()) - 1, f->page, why) ||
            !WholeNumber(s, "w", 1, kMaxPageSide, f->w, why) ||
            !WholeNumber(s, "h", 1, kMaxPageSide, f->h, why) ||
            !Number(s, "pixelsPerUnit", 0.001f, 100000, 128, f->pixelsPerUnit, why))
            return fail(where + " has a bad page, size or pixels per unit (" + why + ")");
        if (!WholeNumber(s, "x", 0, kMaxPageSide, f->x, why) ||
            !WholeNumber(s, "y", 0, kMaxPageSide, f->y, why))
            return fail(where + " lies outside its page (" + why + ")");
        if (auto pivot = s.find("pivot"); pivot != s.end()) {
            if (!pivot->is_object() || !Number(*pivot, "x", -1000, 1000, 0.5f, f->pivot.x, why) ||
                !Number(*pivot, "y", -1000, 1000, 0.5f, f->pivot.y, why))
                return fail(where + ": 'pivot' must be {\"x\", \"y\"} (" + why + ")");
        }
        f->artScale = scale;
        const AtlasPage& page = pages_[f->page];
        // Touching the edge is allowed: on a page 2048 wide, x 1984 with w 64 fits and x 1985 does
        // not. Each term is at most 8192, so the sums cannot overflow.
        if (f->x + f->w > page.w || f->y + f->h > page.h) return fail(where + " lies outside its page");
        // Texture coordinates are fractions of the page: x 512 and w 256 on a 2048 page give u0
        // 0.25 and u1 0.375.
        f->u0 = float(f->x) / page.w, f->v0 = float(f->y) / page.h;
        f->u1 = float(f->x + f->w) / page.w, f->v1 = float(f->y + f->h) / page.h;
        std::string name = f->name;
        // A repeated name replaces the earlier frame, so the last one listed wins.
        frames_[name] = std::move(f);
    }
    // Sequences are optional. Their sprite names are not looked up here, so Find may still return
    // null for one of them.
    if (auto seq = doc.find("sequences"); seq != doc.end() && seq->is_object()) {
        for (auto it = seq->begin(); it != seq->end(); ++it) {
            if (!it.value().is_array())
                return fail("sequence '" + it.key() + "' must be a list of sprite names");
            // The entry is made before its names are read, so an empty list gives an empty
            // sequence rather than a null from Sequence.
            std::vector<std::string>& names = sequences_[it.key()];
            for (const json& n : it.value()) {
                if (!n.is_string()) return fail("sequence '" + it.key() + "' must be a list of sprite names");
                names.push_back(n.get<std::string>());
            }
        }
    }
    // Set only after everything has passed; from here on Find answers null for unknown names.
    present_ = true;
    return true;
}

// Looks for a sibling with the ending swapped, "a.png" to "a.lz4". The ending must match in exact
// case. False comes without a reason and leaves `bytes` untouched; on success they are returned
// just as read.
bool SpriteAtlas::ReadFastPage(int index, std::string& bytes) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return false;
    const std::string& png = pages_[index].path;
    if (png.size() < 4 || png.compare(png.size() - 4, 4, ".png") != 0) return false;
    DataFileRead read = ReadDataFile(png.substr(0, png.size() - 4) + ".lz4", kMaxPageBytes, root_);
    if (!read.ok) return false;
    bytes = std::move(read.text);
    return true;
}

bool SpriteAtlas::ReadPage(int index, std::string& bytes, std::string& why) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) {
        why = "no such page";
        return false;
    }
    const AtlasPage& page = pages_[index];
    DataFileRead read = ReadDataFile(page.path, kMaxPageBytes, root_);
    if (!read.ok) {
        why = read.why;
        return false;
    }
    // The size comes from the header, before anything is decoded: a small file may unpack to gigabytes.
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The length test comes first because the code below reads up to byte 23: signature at 0,
    // chunk name at 12, width at 16, height at 20.
    if (read.text.size() < 24 || read.text.compare(0, 8, kSignature, 8) != 0 ||
        read.text.compare(12, 4, "IHDR") != 0) {
        why = "is not a PNG picture";
        return false;
    }
    const uint32_t w = BigEndian32(read.text, 16), h = BigEndian32(read.text, 20);
    // Requiring the declared size makes the pixel limits checked in Load hold for the real
    // picture, and keeps the frames' texture coordinates true.
    if (w != static_cast<uint32_t>(page.w) || h != static_cast<uint32_t>(page.h)) {
        why = "is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, not the " +
              std::to_string(page.w) + "x" + std::to_string(page.h) + " that atlas.json gives";
        return false;
    }
    bytes = std::move(read.text);
    return true;
}

// The map owns each frame through a pointer, so a returned address survives later insertions and
// lasts until the next Load.
const SpriteFrame* SpriteAtlas::Find(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    if (present_) return nullptr;
    // No atlas at all (a test fixture): a white square named as asked.
    auto f = std::make_unique<SpriteFrame>(white_);
    f->name = name;
    const SpriteFrame* raw = f.get();
    // Kept in the map, so asking for the same name again returns the same frame.
    frames_[name] = std::move(f);
    return raw;
}

const std::vector<std::string>* SpriteAtlas::Sequence(const std::string& base) const {
    auto it = sequences_.find(base);
    return it == sequences_.end() ? nullptr : &it->second;
}

namespace {

// Stands for a clip accepted by name while no sound layer resolves clips.
const char kClipByName = 0;

} // namespace

const void* PlatformAssetResolver::Resolve(AssetKind kind, const std::string& name) {
    if (kind == AssetKind::Sprite) return atlas_.Find(name);
    if (clips_) return clips_(name);
    // Only a non-null marker, the same address for every name; it must not be read as a clip.
    return &kClipByName;
}

} // namespace eng
