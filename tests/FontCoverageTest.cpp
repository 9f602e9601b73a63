// The fonts the game ships are cut down to the characters of its texts: every text of the scene data
// and of the language tables, every label the text tables write in either language on either scene,
// and the digits and signs that numbers are put together with, must still have a glyph in both the
// regular and the bold font.
#include "Scene.h"
#include "SceneLoader.h"
#include "TestWorld.h"
#include "Ui.h"

#include <SDL_ttf.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Code points of a UTF-8 text (a malformed byte counts as itself, and will not be found).
std::set<char32_t> CodePoints(const std::string& text) {
    std::set<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        if (cp >= 0x20) out.insert(cp);
        i += size_t(length);
    }
    return out;
}

void StringsOf(const nlohmann::json& value, std::set<char32_t>& into) {
    if (value.is_string()) {
        for (char32_t c : CodePoints(value.get<std::string>())) into.insert(c);
    } else if (value.is_array() || value.is_object()) {
        for (const auto& item : value) StringsOf(item, into);
    }
}

// Every label of a real scene after its text tables wrote the language's column.
void LabelsOf(const std::string& file, int language, std::set<char32_t>& into) {
    test::TestWorld w;
    w.Prefs().SetInt("Language", language);
    std::string error;
    w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/" + file, w.services, error);
    ASSERT_TRUE(w.scene) << error;
    w.scene->RunCreation();
    w.Frames(2);
    for (eng::Component* c : w.scene->ComponentsOf<eng::Text>())
        for (char32_t cp : CodePoints(static_cast<eng::Text*>(c)->GetText())) into.insert(cp);
}

TEST(FontCoverage, EveryCharacterOfTheGameHasAGlyphInBothShippedFonts) {
    std::set<char32_t> used = CodePoints("0123456789 :%/+-.,()!?·×");
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZS_DATA_DIR))) {
        const std::string folder = fs::relative(entry.path(), ZS_DATA_DIR).begin()->string();
        if (entry.path().extension() != ".json" || (folder != "Scenes" && folder != "Text")) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        StringsOf(nlohmann::json::parse(text.str(), nullptr, true, true), used);
    }
    for (const char* scene : {"scene0.json", "scene1.json"})
        for (int language : {0, 1}) LabelsOf(scene, language, used);
    // Russian texts were found at all.
    ASSERT_NE(used.lower_bound(U'\u0400'), used.lower_bound(U'\u0500'));

    ASSERT_EQ(TTF_WasInit() || TTF_Init() == 0, true) << TTF_GetError();
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        SCOPED_TRACE(name);
        TTF_Font* font = TTF_OpenFont((fs::path(ZS_DATA_DIR) / "Fonts" / name).string().c_str(), 24);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        std::string missing;
        for (char32_t cp : used)
            if (!TTF_GlyphIsProvided32(font, Uint32(cp))) missing += "U+" + std::to_string(unsigned(cp)) + " ";
        EXPECT_EQ(missing, "");
        TTF_CloseFont(font);
    }
}

} // namespace
