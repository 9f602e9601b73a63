#pragma once
// The sprite atlases written by the art pipeline: <data>/Atlases/atlas.json
// and its pages. Frames are looked up by sprite name ("zombies/walker_0").
#include "FieldJson.h"
#include "Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct AtlasPage {
    std::string path; // full path of the page picture
    int w = 0, h = 0;
    bool opaque = false; // holds only sprites without a transparent pixel: drawn without blending
};

class SpriteAtlas {
  public:
    // Reads `<atlasDir>/atlas.json`. A missing file is not an error: the atlas
    // is then absent and every sprite name resolves to a white square. The
    // description and its pages must lie inside `dataDir` (default: the atlas
    // folder itself) once links are followed.
    bool Load(const std::string& atlasDir, std::string& error, const std::string& dataDir = "");
    bool Present() const { return present_; }

    // The frame of a sprite, or null when the atlas has no such sprite.
    // Without an atlas, every name gets its own 1x1 white frame.
    const SpriteFrame* Find(const std::string& name);
    // A 1x1 white frame of one world unit (plain colour rectangles).
    const SpriteFrame* White() const { return &white_; }

    const std::vector<AtlasPage>& Pages() const { return pages_; }
    // The encoded picture of a page, once it is known to be a regular file of the atlas
    // folder (links followed) whose header gives the page's size: false with `why` otherwise.
    bool ReadPage(int index, std::string& bytes, std::string& why) const;
    // The page's LZ4 copy (atlas_<n>.lz4 beside atlas_<n>.png) under the same
    // rules; false when there is none. Its content is checked as it is unpacked.
    bool ReadFastPage(int index, std::string& bytes) const;
    // Frame names of a sequence ("weapons/icon_pistol" -> _0, _1, ...), or null.
    const std::vector<std::string>* Sequence(const std::string& base) const;

  private:
    bool present_ = false;
    std::string root_; // the folder every file of the atlas must lie in
    std::vector<AtlasPage> pages_;
    std::unordered_map<std::string, std::unique_ptr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sequences_;
    SpriteFrame white_{"", SpriteFrame::kWhitePage, 0, 0, 1, 1, {0.5f, 0.5f}, 1, 1, 0, 0, 1, 1};
};

// Clips are resolved by the sound layer; without one, any clip name is
// accepted as it is.
using ClipResolver = std::function<const void*(const std::string& name)>;

// The scene loader's view of the assets: sprites from the atlas, clips from
// the sound layer.
class PlatformAssetResolver final : public AssetResolver {
  public:
    explicit PlatformAssetResolver(SpriteAtlas& atlas, ClipResolver clips = {})
        : atlas_(atlas), clips_(std::move(clips)) {}
    const void* Resolve(AssetKind kind, const std::string& name) override;

  private:
    SpriteAtlas& atlas_;
    ClipResolver clips_;
};

} // namespace eng
