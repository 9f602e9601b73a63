#include "SpriteAtlas.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

bool SpriteAtlas::Load(const std::string& atlasDir, std::string& error) {
    present_ = false;
    pages_.clear();
    frames_.clear();
    sequences_.clear();
    fs::path file = fs::path(atlasDir) / "atlas.json";
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;

    std::ifstream in(file);
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc["pages"].is_array() || !doc["sprites"].is_array()) {
        error = file.string() + ": not an atlas description (needs \"pages\" and \"sprites\")";
        return false;
    }
    try {
        float scale = doc.value("scale", 1.0f);
        if (scale <= 0) scale = 1;
        for (const json& p : doc["pages"])
            pages_.push_back({(fs::path(atlasDir) / p.at("file").get<std::string>()).string(),
                              p.at("w").get<int>(), p.at("h").get<int>(), p.value("opaque", false)});
        for (const json& s : doc["sprites"]) {
            auto f = std::make_unique<SpriteFrame>();
            f->name = s.at("name").get<std::string>();
            f->page = s.at("page").get<int>();
            f->x = s.at("x").get<int>();
            f->y = s.at("y").get<int>();
            f->w = s.at("w").get<int>();
            f->h = s.at("h").get<int>();
            if (s.contains("pivot"))
                f->pivot = {s["pivot"].at("x").get<float>(), s["pivot"].at("y").get<float>()};
            f->pixelsPerUnit = s.value("pixelsPerUnit", 128.0f);
            f->artScale = scale;
            if (f->page < 0 || f->page >= static_cast<int>(pages_.size()) || f->w <= 0 || f->h <= 0 ||
                f->pixelsPerUnit <= 0) {
                error = file.string() + ": sprite '" + f->name + "' has a bad page, size or pixels per unit";
                return false;
            }
            const AtlasPage& page = pages_[f->page];
            if (f->x < 0 || f->y < 0 || f->x + f->w > page.w || f->y + f->h > page.h) {
                error = file.string() + ": sprite '" + f->name + "' lies outside its page";
                return false;
            }
            f->u0 = float(f->x) / page.w, f->v0 = float(f->y) / page.h;
            f->u1 = float(f->x + f->w) / page.w, f->v1 = float(f->y + f->h) / page.h;
            std::string name = f->name;
            frames_[name] = std::move(f);
        }
        if (doc.contains("sequences") && doc["sequences"].is_object())
            for (auto it = doc["sequences"].begin(); it != doc["sequences"].end(); ++it)
                sequences_[it.key()] = it.value().get<std::vector<std::string>>();
    } catch (const json::exception& e) {
        error = file.string() + ": " + e.what();
        pages_.clear();
        frames_.clear();
        return false;
    }
    present_ = true;
    return true;
}

const SpriteFrame* SpriteAtlas::Find(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    if (present_) return nullptr;
    // No atlas at all (a test fixture): a white square named as asked.
    auto f = std::make_unique<SpriteFrame>(white_);
    f->name = name;
    const SpriteFrame* raw = f.get();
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
    return &kClipByName;
}

} // namespace eng
