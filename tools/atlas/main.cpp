// zs_atlas: packs the rasterised art into atlas pages and writes atlas.json beside them.
//
//   zs_atlas --list sprites.txt --svg-root Assets/Art --png-root build/art --out data/Atlases
//            [--scale 1] [--max-size 2048] [--padding 2] [--scene scene1.json --scene scene0.json ...]
//
// sprites.txt names one sprite a line ("characters/soldier_pistol"); its picture is
// <png-root>/<name>.png and its metadata comes from <svg-root>/<name>.svg (see SpriteMeta.h).
//
// Pages are packed per scene, so that a scene loads only pages of its own: a sprite goes with the one
// --scene that names it (see SceneSprites.h), a sprite no scene names with the last one, and a sprite
// that several scenes name on shared pages, which each of them loads. Sprites without a single
// transparent pixel go on pages of their own, marked "opaque", which are drawn without blending.

#include "AtlasLayout.h"
#include "SceneSprites.h"
#include "SpriteMeta.h"

#include <SDL.h>
#include <SDL_image.h>
#include <lz4.h>
#include <lz4hc.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zs::atlas;

namespace {

struct Options {
    fs::path list;
    fs::path svgRoot;
    fs::path pngRoot;
    fs::path out;
    double scale = 1.0;
    int maxSize = 2048;
    int padding = 2;
    std::vector<fs::path> scenes; // in the order that decides which scene's pages a shared sprite joins
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct Sprite {
    std::string name;
    SpriteMeta meta;
    Surface pixels;      // RGBA32
    double zoom = 1.0;   // how large it was rasterised against its SVG
    bool opaque = false; // no pixel of the picture is transparent at all
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "zs_atlas: " << message << "\n";
    std::exit(1);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) fail("missing value after " + arg);
        std::string value = argv[++i];
        try {
            if (arg == "--list")
                o.list = value;
            else if (arg == "--svg-root")
                o.svgRoot = value;
            else if (arg == "--png-root")
                o.pngRoot = value;
            else if (arg == "--out")
                o.out = value;
            else if (arg == "--scale")
                o.scale = std::stod(value);
            else if (arg == "--max-size")
                o.maxSize = std::stoi(value);
            else if (arg == "--padding")
                o.padding = std::stoi(value);
            else if (arg == "--scene")
                o.scenes.push_back(value);
            else
                fail("unknown option " + arg);
        } catch (const std::logic_error&) {
            fail("bad number for " + arg + ": " + value);
        }
    }
    if (o.list.empty() || o.svgRoot.empty() || o.pngRoot.empty() || o.out.empty())
        fail("usage: zs_atlas --list FILE --svg-root DIR --png-root DIR --out DIR [--scale S] [--max-size N] "
             "[--padding P] [--scene FILE ...]");
    if (o.scale <= 0 || o.maxSize <= 0 || o.padding < 0) fail("scale, max size and padding must be positive");
    return o;
}

std::vector<std::string> readList(const fs::path& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path.string());
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) names.push_back(line);
    }
    return names;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::uint32_t* row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
}

// Gives fully transparent pixels next to visible ones the colour of their visible neighbours, so
// that filtering at the edge of a shape blends towards its own colour instead of towards black.
// The surface is RGBA32, so every pixel is the bytes R, G, B, A in memory order.
void bleedColourIntoTransparency(SDL_Surface* s, int passes) {
    const int w = s->w;
    const int h = s->h;
    std::vector<std::uint8_t> known(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* px = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) known[static_cast<std::size_t>(y) * w + x] = px[x * 4 + 3] != 0;
    }
    std::vector<std::uint8_t> next = known;
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* px = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                if (known[static_cast<std::size_t>(y) * w + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
                    const std::uint8_t* nrow = static_cast<const std::uint8_t*>(s->pixels) + ny * s->pitch;
                    for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                        if (!known[static_cast<std::size_t>(ny) * w + nx]) continue;
                        r += nrow[nx * 4];
                        g += nrow[nx * 4 + 1];
                        b += nrow[nx * 4 + 2];
                        ++n;
                    }
                }
                if (n == 0) continue;
                px[x * 4] = static_cast<std::uint8_t>(r / n);
                px[x * 4 + 1] = static_cast<std::uint8_t>(g / n);
                px[x * 4 + 2] = static_cast<std::uint8_t>(b / n);
                next[static_cast<std::size_t>(y) * w + x] = 1;
                changed = true;
            }
        }
        if (!changed) break;
        known = next;
    }
}

bool everyPixelOpaque(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const std::uint8_t* px = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (px[x * 4 + 3] != 255) return false;
    }
    return true;
}

// The group of pages each sprite goes on: two per scene, its translucent then its opaque pages, and
// after them the two of the sprites that more than one scene names.
std::vector<int> pageGroups(const Options& o, const std::vector<std::string>& names,
                            const std::vector<Sprite>& sprites, std::vector<std::string>& sceneNames) {
    const auto sequences = findSequences(names);
    std::vector<std::set<std::string>> uses;
    for (const fs::path& scene : o.scenes) {
        try {
            uses.push_back(spritesOfScene(scene, names, sequences));
        } catch (const std::exception& e) {
            fail(e.what());
        }
        sceneNames.push_back(scene.stem().string());
    }
    std::vector<int> groups;
    for (const Sprite& sprite : sprites) {
        std::size_t scene = uses.size(), users = 0;
        for (std::size_t s = 0; s < uses.size(); ++s)
            if (uses[s].count(sprite.name) && users++ == 0) scene = s;
        if (users > 1)
            scene = uses.size();
        else if (users == 0 && !uses.empty())
            scene = uses.size() - 1;
        groups.push_back(static_cast<int>(scene) * 2 + (sprite.opaque ? 1 : 0));
    }
    return groups;
}

// Copies the sprite to the page and repeats its outermost pixels into the padding ring around it.
void blitWithExtrusion(SDL_Surface* page, SDL_Surface* sprite, const Rect& at, int padding) {
    for (int y = -padding; y < sprite->h + padding; ++y) {
        int py = at.y + y;
        if (py < 0 || py >= page->h) continue;
        const std::uint32_t* src = row(sprite, std::clamp(y, 0, sprite->h - 1));
        std::uint32_t* dst = row(page, py);
        for (int x = -padding; x < sprite->w + padding; ++x) {
            int px = at.x + x;
            if (px < 0 || px >= page->w) continue;
            dst[px] = src[std::clamp(x, 0, sprite->w - 1)];
        }
    }
}

Sprite loadSprite(const Options& o, const std::string& name) {
    Sprite sprite;
    sprite.name = name;
    fs::path svg = o.svgRoot / (name + ".svg");
    try {
        sprite.meta = parseSpriteMeta(readText(svg));
    } catch (const std::invalid_argument& e) {
        fail(svg.string() + ": " + e.what());
    }
    fs::path png = o.pngRoot / (name + ".png");
    Surface loaded(IMG_Load(png.string().c_str()));
    if (!loaded) fail("cannot load " + png.string() + ": " + IMG_GetError());
    // The pipeline may rasterise a sprite at its own zoom (world sprites smaller than the interface):
    // the picture's width against the SVG's says which, so the sprite keeps its size in the world.
    sprite.zoom = sprite.meta.width ? loaded->w / *sprite.meta.width : o.scale;
    sprite.meta.pixelsPerUnit *= sprite.zoom;
    sprite.pixels.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!sprite.pixels) fail("cannot convert " + png.string() + ": " + SDL_GetError());
    sprite.opaque = everyPixelOpaque(sprite.pixels.get());
    bleedColourIntoTransparency(sprite.pixels.get(), 3);
    return sprite;
}

// Each page also as its pixels compressed with LZ4, which the game reads
// several times faster than it decodes the PNG beside it, a band of rows at a
// time: "ZSPB", then width, height, rows a band (even) and a check of the
// pixels (PixelCheck) as 32-bit little-endian numbers, then for each band,
// top-down, its packed size (32-bit little-endian) and one LZ4 block of its
// RGBA pixels.
constexpr int kFastPageBandRows = 64;

uint32_t PixelCheck(const char* pixels, std::size_t bytes) {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, pixels + i, 8);
        h = (h ^ word) * 0x100000001b3u;
    }
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void writeFastPage(SDL_Surface* page, const fs::path& path) {
    const int w = page->w, h = page->h;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    std::vector<char> pixels(rowBytes * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * rowBytes],
                    static_cast<const char*>(page->pixels) + static_cast<std::ptrdiff_t>(y) * page->pitch,
                    rowBytes);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) {
        const char b[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
        out.write(b, 4);
    };
    out.write("ZSPB", 4);
    u32(static_cast<uint32_t>(w));
    u32(static_cast<uint32_t>(h));
    u32(static_cast<uint32_t>(kFastPageBandRows));
    u32(PixelCheck(pixels.data(), pixels.size()));
    const int bandBytes = static_cast<int>(rowBytes * kFastPageBandRows);
    std::vector<char> packed(static_cast<std::size_t>(LZ4_compressBound(bandBytes)));
    for (int y = 0; y < h; y += kFastPageBandRows) {
        const int bytes = static_cast<int>(rowBytes * std::min(kFastPageBandRows, h - y));
        const int size = LZ4_compress_HC(&pixels[static_cast<std::size_t>(y) * rowBytes], packed.data(),
                                         bytes, static_cast<int>(packed.size()), LZ4HC_CLEVEL_DEFAULT);
        if (size <= 0) fail("cannot compress " + path.string());
        u32(static_cast<uint32_t>(size));
        out.write(packed.data(), size);
    }
    if (!out) fail("cannot write " + path.string());
}

void removeStalePages(const fs::path& out, std::size_t pageCount) {
    for (const auto& entry : fs::directory_iterator(out)) {
        std::string file = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        if (file.rfind("atlas_", 0) != 0 || (ext != ".png" && ext != ".lz4")) continue;
        std::string number = file.substr(6, file.size() - 10);
        bool numeric = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        if (numeric && std::stoul(number) >= pageCount) fs::remove(entry.path());
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    std::vector<std::string> names = readList(options.list);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (names.empty()) fail("no sprites listed in " + options.list.string());

    std::vector<Sprite> sprites;
    sprites.reserve(names.size());
    for (const std::string& name : names) sprites.push_back(loadSprite(options, name));

    std::vector<Size> sizes;
    for (const Sprite& s : sprites) sizes.push_back({s.pixels->w, s.pixels->h});
    std::vector<std::string> sceneNames;
    const std::vector<int> groups = pageGroups(options, names, sprites, sceneNames);
    Layout layout;
    try {
        layout = layoutGroups(sizes, groups, options.maxSize, options.padding);
    } catch (const std::invalid_argument& e) {
        fail(e.what());
    }

    std::error_code ec;
    fs::create_directories(options.out, ec);
    if (ec) fail("cannot create " + options.out.string() + ": " + ec.message());

    nlohmann::json doc;
    doc["scale"] = options.scale;
    doc["pages"] = nlohmann::json::array();
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        Surface page(SDL_CreateRGBSurfaceWithFormat(0, layout.pages[p].w, layout.pages[p].h, 32,
                                                    SDL_PIXELFORMAT_RGBA32));
        if (!page) fail(std::string("cannot create a page: ") + SDL_GetError());
        SDL_FillRect(page.get(), nullptr, 0);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            if (layout.placements[i].page != static_cast<int>(p)) continue;
            blitWithExtrusion(page.get(), sprites[i].pixels.get(), layout.placements[i].rect,
                              options.padding);
        }
        std::string file = "atlas_" + std::to_string(p) + ".png";
        if (IMG_SavePNG(page.get(), (options.out / file).string().c_str()) != 0)
            fail("cannot write " + file + ": " + IMG_GetError());
        writeFastPage(page.get(), options.out / ("atlas_" + std::to_string(p) + ".lz4"));
        nlohmann::json entry = {{"file", file},
                                {"w", layout.pages[p].w},
                                {"h", layout.pages[p].h},
                                {"opaque", layout.pageGroups[p] % 2 == 1}};
        const std::size_t scene = static_cast<std::size_t>(layout.pageGroups[p] / 2);
        if (scene < sceneNames.size())
            entry["scene"] = sceneNames[scene];
        else if (!sceneNames.empty())
            entry["scene"] = "shared";
        doc["pages"].push_back(entry);
    }
    removeStalePages(options.out, layout.pages.size());

    doc["sprites"] = nlohmann::json::array();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Placement& at = layout.placements[i];
        const SpriteMeta& meta = sprites[i].meta;
        doc["sprites"].push_back({{"name", sprites[i].name},
                                  {"page", at.page},
                                  {"x", at.rect.x},
                                  {"y", at.rect.y},
                                  {"w", at.rect.w},
                                  {"h", at.rect.h},
                                  {"pivot", {{"x", meta.pivotX}, {"y", meta.pivotY}}},
                                  {"pixelsPerUnit", meta.pixelsPerUnit},
                                  {"zoom", sprites[i].zoom}});
    }
    doc["sequences"] = findSequences(names);

    fs::path jsonPath = options.out / "atlas.json";
    fs::path tmpPath = options.out / "atlas.json.tmp";
    {
        std::ofstream json(tmpPath);
        if (!json) fail("cannot write " + tmpPath.string());
        json << doc.dump(1) << "\n";
        json.close(); // a full disk shows here, before the rename could replace a good file
        if (!json) fail("cannot write " + tmpPath.string());
    }
    fs::rename(tmpPath, jsonPath, ec);
    if (ec) fail("cannot write " + jsonPath.string() + ": " + ec.message());

    std::printf("zs_atlas: %zu sprites on %zu page(s)\n", sprites.size(), layout.pages.size());
    return 0;
}
