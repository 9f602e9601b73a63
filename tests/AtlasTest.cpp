// The atlas packer: layout never overlaps or leaves a page, SVG metadata and frame sequences are read
// as the art expects, scenes name their sprites, and the built atlas holds every SVG under Assets/Art,
// the match's sprites on pages of its own and opaque pages with opaque sprites only.

#include "../tools/atlas/AtlasLayout.h"
#include "../tools/atlas/SceneSprites.h"
#include "../tools/atlas/SpriteMeta.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zs::atlas;

namespace {

// Grows a rect by the padding on all four sides. With padding 2, a 252 x 252 sprite at (2, 2)
// becomes 256 x 256 at (0, 0), just filling a 256 page.
Rect withPadding(const Rect& r, int padding) {
    return {r.x - padding, r.y - padding, r.w + 2 * padding, r.h + 2 * padding};
}

// Checks a layout against the sizes it was made from, relying on placements[i] belonging to
// sizes[i]. A failed ASSERT here returns from this helper only; the calling test goes on, so
// callers assert for themselves what they index afterwards.
void expectValidLayout(const std::vector<Size>& sizes, const Layout& layout, int maxPage, int padding) {
    ASSERT_EQ(layout.placements.size(), sizes.size());
    for (const Size& page : layout.pages) {
        EXPECT_LE(page.w, maxPage);
        EXPECT_LE(page.h, maxPage);
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const Placement& a = layout.placements[i];
        // The page number is used as an index into layout.pages below, so a bad one has to end the
        // check here.
        ASSERT_GE(a.page, 0);
        ASSERT_LT(a.page, static_cast<int>(layout.pages.size()));
        EXPECT_EQ(a.rect.w, sizes[i].w);
        EXPECT_EQ(a.rect.h, sizes[i].h);
        Rect page{0, 0, layout.pages[a.page].w, layout.pages[a.page].h};
        // The padded rect is what must fit, so the margin also holds at the page's edge: with
        // padding 2, a sprite at x = 0 would start at -2 and fail.
        EXPECT_TRUE(page.contains(withPadding(a.rect, padding))) << "sprite " << i << " leaves its page";
        // Starting at i + 1 compares each pair once and never a sprite with itself.
        for (std::size_t j = i + 1; j < sizes.size(); ++j) {
            const Placement& b = layout.placements[j];
            if (a.page != b.page) continue;
            // Both rects are padded, so neighbours keep twice the padding between them: at padding
            // 2, a sprite ending at x = 100 lets the next one start at 104. Rects that merely
            // touch must not count as overlapping, or the tight case with padding 0 below could
            // not pass.
            EXPECT_FALSE(withPadding(a.rect, padding).overlaps(withPadding(b.rect, padding)))
                << "sprites " << i << " and " << j << " overlap";
        }
    }
}

} // namespace

TEST(AtlasLayout, RandomSpritesNeverOverlapAndStayOnTheirPages) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(1234);
    for (int round = 0; round < 6; ++round) {
        // Even rounds draw sides up to 60, odd ones up to 300. The largest padded side is 304, so
        // no sprite is too big for the 512 page and a throw would be a real failure.
        std::uniform_int_distribution<int> side(1, round % 2 ? 300 : 60);
        std::vector<Size> sizes;
        int count = 40 + round * 30;
        for (int i = 0; i < count; ++i) sizes.push_back({side(rng), side(rng)});
        Layout layout = layoutSprites(sizes, 512, 2);
        expectValidLayout(sizes, layout, 512, 2);
    }
}

TEST(AtlasLayout, EdgeCasesOfSizeAndCount) {
    struct Case {
        const char* what;
        std::vector<Size> sizes;
        int maxPage;
        int padding;
        std::size_t pages;
    };
    // The expected page counts follow from the padded sizes. 252 + 2 * 2 is exactly 256, so a
    // second such sprite needs its own page. One-pixel sprites take 3 x 3 with padding 1, and a 64
    // page has room for 21 * 21 = 441 of them, more than the 300 asked for. An empty list gives no
    // page at all, not an empty one.
    const std::vector<Case> cases = {
        {"one sprite exactly filling the page with its padding", {{252, 252}}, 256, 2, 1},
        {"two page-filling sprites need two pages", {{252, 252}, {252, 252}}, 256, 2, 2},
        {"no padding packs tight", {{128, 128}, {128, 128}, {128, 128}, {128, 128}}, 256, 0, 1},
        {"many one-pixel sprites", std::vector<Size>(300, Size{1, 1}), 64, 1, 1},
        {"long thin strips side by side", {{230, 3}, {3, 230}, {230, 3}, {3, 230}}, 256, 2, 1},
        {"nothing to pack", {}, 256, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout = layoutSprites(c.sizes, c.maxPage, c.padding);
        EXPECT_EQ(layout.pages.size(), c.pages);
        expectValidLayout(c.sizes, layout, c.maxPage, c.padding);
    }
}

TEST(AtlasLayout, LastPageShrinksToAPowerOfTwo) {
    // Padded, the sprites are 104 x 64 and 24 x 24. Side by side they take exactly 128 x 64, so
    // one pixel more in either direction would not fit the expected page.
    Layout layout = layoutSprites({{100, 60}, {20, 20}}, 2048, 2);
    ASSERT_EQ(layout.pages.size(), 1u);
    EXPECT_EQ(layout.pages[0].w, 128);
    EXPECT_EQ(layout.pages[0].h, 64);
}

TEST(AtlasLayout, LastPageShrinksInStepsOf64Pixels) {
    // A 300-pixel sprite with its padding needs 304: a 320 page, not a 512 one.
    Layout one = layoutSprites({{300, 300}}, 2048, 2);
    // The lines below index pages[0], so the page count has to stop the test when it is wrong.
    ASSERT_EQ(one.pages.size(), 1u);
    EXPECT_EQ(one.pages[0].w, 320);
    EXPECT_EQ(one.pages[0].h, 320);
    // Two 640 tiles and three 320 ones fill less than 1024 x 2048.
    std::vector<Size> tiles = {{640, 640}, {640, 640}, {320, 320}, {320, 320}, {320, 320}};
    Layout five = layoutSprites(tiles, 2048, 2);
    expectValidLayout(tiles, five, 2048, 2);
    ASSERT_EQ(five.pages.size(), 1u);
    // Only the area and the step of 64 are checked, so the packer may choose the page's shape. The
    // padded tiles cover 2 * 644 * 644 + 3 * 324 * 324 = 1,144,400 pixels against the bound's
    // 2,097,152.
    EXPECT_LT(static_cast<long long>(five.pages[0].w) * five.pages[0].h, 1024LL * 2048);
    EXPECT_EQ(five.pages[0].w % 64, 0);
    EXPECT_EQ(five.pages[0].h % 64, 0);
}

TEST(AtlasLayout, RefusesSpritesThatCannotFitAnyPage) {
    // 254 fits a 256 page by itself but not with its padding, which makes it 258. One such sprite
    // refuses the whole call, even though the 10 x 10 one would fit.
    EXPECT_THROW(layoutSprites({{10, 10}, {254, 10}}, 256, 2), std::invalid_argument);
    // A side of zero is an error too, not a sprite that takes no room.
    EXPECT_THROW(layoutSprites({{0, 10}}, 256, 2), std::invalid_argument);
}

TEST(AtlasLayout, GroupsNeverShareAPage) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> side(8, 300), group(0, 3);
    std::vector<Size> sizes;
    std::vector<int> groups;
    for (int i = 0; i < 120; ++i) {
        sizes.push_back({side(random), side(random)});
        // Every seventh index goes to group 3, which gives it 18 of the 120 sprites. The others
        // draw 0 to 3 and fold 3 back to 0, so group 0 tends to be the largest and group 3 gets
        // nothing from the draw.
        groups.push_back(i % 7 == 0 ? 3 : group(random) % 3); // group 3 is small: one little page
    }
    Layout layout = layoutGroups(sizes, groups, 1024, 2);
    // Grouping must not loosen the ordinary rules for padding, overlap and page size.
    expectValidLayout(sizes, layout, 1024, 2);
    ASSERT_EQ(layout.pageGroups.size(), layout.pages.size());
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(layout.pageGroups[layout.placements[i].page], groups[i]) << "sprite " << i;
    // Sorted page groups mean that the pages of one group stand next to each other, in rising
    // group number.
    EXPECT_TRUE(std::is_sorted(layout.pageGroups.begin(), layout.pageGroups.end()));
}

TEST(SceneSprites, StringsAnywhereInTheSceneAndItsIncludesNameSprites) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zs-scenes-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    fs::create_directories(dir / "Game");
    // The scene opens with a comment, which plain JSON does not allow, so the reader has to accept
    // it. Fx.json is included twice to show that a repeated include is not an error.
    std::ofstream(dir / "scene1.json") << R"(// the match
      {"objects": [{"name": "Crate", "components": [{"type": "SpriteRenderer", "sprite": "maps/crate"}]},
                   {"include": "Game/Fx.json"}, {"include": "Game/Fx.json"}]})";
    // "fx/boom" is no sprite itself but the base name of a sequence, so it stands for fx/boom_0
    // and fx/boom_1. The note holds a sprite's name inside a longer text and must not count: a
    // string has to match as a whole. Panel.json is named relative to this file's folder, not the
    // scene's.
    std::ofstream(dir / "Game" / "Fx.json") << R"({"objects": [{"name": "Boom", "components": [
        {"type": "Animator", "clips": [{"frames": "fx/boom"}], "note": "maps/crate_big is not here"}]},
        {"include": "Panel.json"}]})";
    std::ofstream(dir / "Game" / "Panel.json") << R"({"objects": [{"name": "P", "components": [
        {"type": "Image", "sprite": "ui/panel"}]}]})";
    const std::vector<std::string> sprites = {"maps/crate", "maps/crate_big", "fx/boom_0",
                                              "fx/boom_1",  "ui/panel",       "ui/button"};
    std::set<std::string> used = spritesOfScene(dir / "scene1.json", sprites, findSequences(sprites));
    // maps/crate_big appears only inside the note and ui/button nowhere, so both stay out.
    EXPECT_EQ(used, (std::set<std::string>{"maps/crate", "fx/boom_0", "fx/boom_1", "ui/panel"}));

    std::ofstream(dir / "broken.json") << R"({"objects": [{"include": "Game/Missing.json"}]})";
    EXPECT_THROW(spritesOfScene(dir / "broken.json", sprites, {}), std::runtime_error);
}

// Runs the game's loader and the packer on the same scene and compares their messages, so a change
// to the wording or the rules on one side has to be made on the other as well.
TEST(SceneSprites, RefusesTheScenesTheGameRefusesWithTheGamesMessage) {
    struct Case {
        const char* what;
        const char* scene;
        const char* included; // Game/Part.json, when there is one
        const char* message;
    };
    // The scenes break one include rule each. Part.json names itself relative to its own folder,
    // so the first case recurses until the nesting limit stops it.
    const Case cases[] = {
        {"a file that includes itself", R"({"objects": [{"include": "Game/Part.json"}]})",
         R"({"objects": [{"include": "Part.json"}]})", "includes nest too deeply"},
        {"an upward path", R"({"templates": [{"include": "../Part.json"}]})", nullptr,
         "must be a relative path inside the data folder"},
        {"an include with more to it", R"({"objects": [{"include": "Game/Part.json", "name": "X"}]})",
         R"({"objects": []})", "an include entry holds only"},
        {"an included list", R"({"objects": [{"include": "Game/Part.json"}]})", "[]",
         "an included file must be a JSON object"},
        {"a missing file", R"({"objects": [{"include": "Game/Gone.json"}]})", nullptr,
         "included file 'Game/Gone.json'"},
    };
    for (const Case& c : cases) {
        char tmpl[] = "/tmp/zs-scenes-XXXXXX";
        const fs::path dir = mkdtemp(tmpl);
        fs::create_directories(dir / "Game");
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // loader opens the file.
        std::ofstream(dir / "scene.json") << c.scene;
        if (c.included) std::ofstream(dir / "Game" / "Part.json") << c.included;

        eng::Services services;
        std::string loaderError;
        EXPECT_EQ(eng::LoadSceneFile((dir / "scene.json").string(), services, loaderError), nullptr)
            << c.what;
        // The table holds only a fragment of the message, to show that the scene was refused for
        // the intended reason; the comparison with the packer below takes the full text.
        EXPECT_NE(loaderError.find(c.message), std::string::npos) << c.what << ": " << loaderError;
        try {
            spritesOfScene(dir / "scene.json", {"ui/panel"}, {});
            // Reached only when nothing was thrown. An exception of a type other than
            // runtime_error is not caught here and fails the test as well.
            ADD_FAILURE() << c.what << ": the packer read a scene the game refuses";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), loaderError) << c.what;
        }
        fs::remove_all(dir);
    }
}

TEST(SpriteMeta, ReadsPivotAndPixelsPerUnitFromTheSvgRoot) {
    struct Case {
        const char* svg;
        double pivotX, pivotY, ppu;
    };
    // Without the attributes the pivot is the centre and the scale 128. The values may use either
    // quote, a space or a comma between numbers, and blanks or line breaks around the name and the
    // equals sign. The last three cases hold look-alikes that must not be read: one in a comment,
    // one on a child element and one whose name merely ends in zs:ppu.
    const std::vector<Case> cases = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"></svg>", 0.5, 0.5, 128},
        {"<svg xmlns:zs=\"urn:zombie-shooter:art\" zs:pivot=\"0.25 0.75\" zs:ppu=\"64\">", 0.25, 0.75, 64},
        {"<svg zs:pivot='0,1'\n  zs:ppu = '85.5'>", 0.0, 1.0, 85.5},
        {"<?xml version=\"1.0\"?><!-- zs:pivot=\"0 0\" --><svg width=\"4\">", 0.5, 0.5, 128},
        {"<svg width=\"4\"><g zs:ppu=\"3\"/></svg>", 0.5, 0.5, 128},
        {"<svg xzs:ppu=\"3\">", 0.5, 0.5, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        SpriteMeta meta = parseSpriteMeta(c.svg);
        EXPECT_DOUBLE_EQ(meta.pivotX, c.pivotX);
        EXPECT_DOUBLE_EQ(meta.pivotY, c.pivotY);
        EXPECT_DOUBLE_EQ(meta.pixelsPerUnit, c.ppu);
    }
}

// The width is optional: a percentage, another attribute ending in "width" or a child's width
// leaves it empty. The built atlas test skips its size check for such sprites.
TEST(SpriteMeta, ReadsTheRootWidthWhenItIsPlainPixels) {
    EXPECT_EQ(parseSpriteMeta("<svg width=\"512\" height=\"56\">").width, 512.0);
    EXPECT_EQ(parseSpriteMeta("<svg width='40px'>").width, 40.0);
    EXPECT_FALSE(parseSpriteMeta("<svg width=\"100%\">").width);
    EXPECT_FALSE(parseSpriteMeta("<svg stroke-width=\"4\">").width);
    EXPECT_FALSE(parseSpriteMeta("<svg><rect width=\"9\"/></svg>").width);
}

TEST(SpriteMeta, MalformedValuesFailLoudly) {
    // Unlike a missing attribute, which gets the default, a bad one throws: a pivot with one
    // number or with letters, and a scale that is zero, negative or two numbers.
    for (const char* svg : {"<svg zs:pivot=\"0.5\">", "<svg zs:pivot=\"a b\">", "<svg zs:ppu=\"0\">",
                            "<svg zs:ppu=\"-4\">", "<svg zs:ppu=\"1 2\">"}) {
        SCOPED_TRACE(svg);
        EXPECT_THROW(parseSpriteMeta(svg), std::invalid_argument);
    }
}

TEST(SpriteSequences, NumberedFramesFromZeroWithoutGaps) {
    // The names come unsorted on purpose. Only muzzle and blood start at 0 and go on to 1:
    // zombie_simple_2 and the arrows have no frame 0, and scorch_0 is a single frame. blood_3 is
    // cut off because frame 2 is missing.
    auto sequences = findSequences({"fx/muzzle_2", "fx/muzzle_0", "fx/muzzle_1", "zombies/zombie_simple",
                                    "zombies/zombie_simple_2", "fx/blood_0", "fx/blood_1", "fx/blood_3",
                                    "fx/arrow_01", "fx/arrow_1", "fx/scorch_0"});
    // This has to come before the lookups, since operator[] adds an empty entry for a missing key;
    // count() at the end does not.
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences["fx/muzzle"],
              (std::vector<std::string>{"fx/muzzle_0", "fx/muzzle_1", "fx/muzzle_2"}));
    EXPECT_EQ(sequences["fx/blood"], (std::vector<std::string>{"fx/blood_0", "fx/blood_1"}));
    EXPECT_EQ(sequences.count("zombies/zombie_simple"), 0u);
}

TEST(BuiltAtlas, ListsEverySvgOnceInsideItsPage) {
    const fs::path artRoot = fs::path(ZS_TEST_FIXTURES) / ".." / ".." / "Assets" / "Art";
    const fs::path atlasDir = fs::path(ZS_DATA_DIR) / "Atlases";
    std::ifstream in(atlasDir / "atlas.json");
    ASSERT_TRUE(in) << "the art pipeline did not write " << (atlasDir / "atlas.json");
    nlohmann::json doc = nlohmann::json::parse(in);

    std::set<std::string> expected;
    for (const auto& entry : fs::recursive_directory_iterator(artRoot)) {
        if (entry.path().extension() != ".svg") continue;
        // Sprite names are paths below the art folder without the extension and with forward
        // slashes: fx/blood_0.svg is listed as fx/blood_0.
        std::string name = fs::relative(entry.path(), artRoot).replace_extension().generic_string();
        expected.insert(name);
    }
    // Without this, an art folder with no SVG would agree with an empty atlas in the comparison
    // below.
    ASSERT_FALSE(expected.empty());

    std::vector<Size> pages;
    for (const auto& page : doc.at("pages")) {
        SDL_Surface* image = IMG_Load((atlasDir / page.at("file").get<std::string>()).string().c_str());
        ASSERT_NE(image, nullptr) << page.at("file");
        EXPECT_EQ(image->w, page.at("w").get<int>());
        EXPECT_EQ(image->h, page.at("h").get<int>());
        EXPECT_LE(image->w, 2048);
        EXPECT_LE(image->h, 2048);
        // The bounds checks below use the size of the loaded image, not the one the JSON claims.
        pages.push_back({image->w, image->h});
        SDL_FreeSurface(image);
    }

    std::set<std::string> listed;
    std::vector<std::vector<Rect>> used(pages.size());
    for (const auto& sprite : doc.at("sprites")) {
        std::string name = sprite.at("name");
        EXPECT_TRUE(listed.insert(name).second) << name << " listed twice";
        int page = sprite.at("page");
        ASSERT_GE(page, 0);
        ASSERT_LT(page, static_cast<int>(pages.size()));
        Rect r{sprite.at("x").get<int>(), sprite.at("y").get<int>(), sprite.at("w").get<int>(),
               sprite.at("h").get<int>()};
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_TRUE((Rect{0, 0, pages[page].w, pages[page].h}.contains(r))) << name;
        // Comparing with the sprites already seen on this page is enough to cover each pair once.
        for (const Rect& other : used[page]) EXPECT_FALSE(other.overlaps(r)) << name;
        used[page].push_back(r);
        EXPECT_GT(sprite.at("pixelsPerUnit").get<double>(), 0.0) << name;
        EXPECT_TRUE(sprite.at("pivot").contains("x") && sprite.at("pivot").contains("y")) << name;
    }
    // Comparing the sets finds both an SVG that was not packed and an entry whose SVG is gone.
    EXPECT_EQ(listed, expected);

    // Whatever zoom a sprite was rasterised at, it keeps the size in the world its SVG gives it.
    for (const auto& sprite : doc.at("sprites")) {
        const std::string name = sprite.at("name");
        std::ifstream svg(artRoot / (name + ".svg"));
        std::stringstream text;
        text << svg.rdbuf();
        const SpriteMeta meta = parseSpriteMeta(text.str());
        if (!meta.width) continue;
        // World size is pixels divided by pixels per unit. An SVG 512 wide at 128 per unit is 4
        // units; rasterised at half size it is 256 pixels wide and must be listed with 64 per unit
        // to stay at 4.
        const double authored = *meta.width / meta.pixelsPerUnit;
        const double drawn = sprite.at("w").get<double>() / sprite.at("pixelsPerUnit").get<double>();
        EXPECT_NEAR(drawn, authored, 1e-6) << name;
    }
    for (const auto& [base, frames] : doc.at("sequences").items())
        for (const auto& frame : frames) EXPECT_TRUE(listed.count(frame.get<std::string>())) << base;
}

// Each scene draws from pages that hold nothing only the other scene uses (what both use sits on
// shared pages), and a page drawn without blending holds no transparent pixel inside its sprites.
TEST(BuiltAtlas, MatchPagesAndOpaquePages) {
    const fs::path scenes = fs::path(ZS_TEST_FIXTURES) / ".." / ".." / "Assets" / "Scenes";
    const fs::path atlasDir = fs::path(ZS_DATA_DIR) / "Atlases";
    std::ifstream in(atlasDir / "atlas.json");
    ASSERT_TRUE(in);
    nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (const auto& sprite : doc.at("sprites")) names.push_back(sprite.at("name"));
    const auto sequences = findSequences(names);
    // scene1 is the match and scene0 the menu. A sprite may be in both sets, or in neither when no
    // scene file names it.
    const std::set<std::string> match = spritesOfScene(scenes / "scene1.json", names, sequences);
    const std::set<std::string> menu = spritesOfScene(scenes / "scene0.json", names, sequences);
    ASSERT_FALSE(match.empty());

    std::set<int> matchPages, menuPages;
    for (const auto& sprite : doc.at("sprites")) {
        if (match.count(sprite.at("name"))) matchPages.insert(sprite.at("page").get<int>());
        if (menu.count(sprite.at("name"))) menuPages.insert(sprite.at("page").get<int>());
    }
    // Loaded in the order of the JSON's pages, so a sprite's page number is also the index here.
    std::vector<SDL_Surface*> pictures;
    for (const auto& page : doc.at("pages"))
        pictures.push_back(IMG_Load((atlasDir / page.at("file").get<std::string>()).string().c_str()));
    for (const auto& sprite : doc.at("sprites")) {
        const std::string name = sprite.at("name");
        const int page = sprite.at("page");
        if (matchPages.count(page)) {
            // Fails only for a sprite that the menu uses and the match does not. One that neither
            // scene names may sit on any page. The menu's check below mirrors this.
            EXPECT_TRUE(match.count(name) || !menu.count(name)) << name << " rides along with the match";
        }
        if (menuPages.count(page)) {
            EXPECT_TRUE(menu.count(name) || !match.count(name)) << name << " rides along with the menu";
        }
        // A page without the "opaque" entry counts as blended and is not examined.
        if (!doc.at("pages")[page].value("opaque", false)) continue;
        // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, so alpha is
        // at offset 3 of each 4-byte pixel. Rows are stepped by pitch, which is in bytes and may
        // be more than w * 4.
        SDL_Surface* picture = SDL_ConvertSurfaceFormat(pictures[page], SDL_PIXELFORMAT_RGBA32, 0);
        ASSERT_NE(picture, nullptr);
        const int x0 = sprite.at("x"), y0 = sprite.at("y"), w = sprite.at("w"), h = sprite.at("h");
        int transparent = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                transparent +=
                    static_cast<const Uint8*>(picture->pixels)[y * picture->pitch + x * 4 + 3] != 255;
        // Only the sprite's own rect is counted, so the empty parts of an opaque page may be
        // transparent.
        EXPECT_EQ(transparent, 0) << name << " on an opaque page";
        SDL_FreeSurface(picture);
    }
    for (SDL_Surface* picture : pictures) SDL_FreeSurface(picture);
}
