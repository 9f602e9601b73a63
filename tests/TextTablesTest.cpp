// The language tables: what a table file may hold, what a gap in one shows, and the game's own two
// tables holding the same names, none of them empty, with the scene data spelling no words itself.
#include "TextTables.h"
#include "GameText.h"
#include "Services.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One table text that Parse must refuse: `what` labels the case in a failure message, `json` is
// the input and `expected` is a piece of the error it has to give.
struct BadTable {
    const char* what;
    std::string json;
    const char* expected;
};

// Builds an object of n entries whose names all differ, so only the number of entries can be at
// fault and not a repeated name. ManyEntries(2) gives {"k0":"x","k1":"x"}, and 0 gives {}.
std::string ManyEntries(size_t n) {
    std::string out = "{";
    for (size_t i = 0; i < n; ++i) out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"x\"";
    return out + "}";
}

TEST(TextTables, ATableThatIsNotOneObjectOfNamesAndTextsIsRefusedSayingWhy) {
    // The size cases sit one past their limit: a name of kMaxKeyBytes + 1 bytes, a text of 4097
    // bytes against 4 KiB, and 4097 entries against 4096. Moving a limit means moving its case and
    // the wording expected here.
    const BadTable cases[] = {
        {"not JSON", R"({"menu.play": "Start)", "not valid JSON"},
        {"not UTF-8", "{\"menu.play\": \"St\xff\xfe\"}", "not valid JSON (or not UTF-8)"},
        {"a list", R"(["Start Game"])", "one object of names and texts"},
        {"a bare text", R"("Start Game")", "one object of names and texts"},
        {"a number for a text", R"({"menu.play": 3})", "\"menu.play\" must be a text"},
        {"a nested table", R"({"menu": {"play": "Start Game"}})", "\"menu\" must be a text"},
        {"a null text", R"({"menu.play": null})", "must be a text"},
        {"an empty name", R"({"": "Start Game"})", "an empty name"},
        {"a name with a space", R"({"menu play": "Start Game"})", "other characters than letters"},
        {"a name with a brace", R"({"{version}": "1"})", "other characters than letters"},
        {"a name given twice", R"({"menu.play": "Start", "menu.back": "Back", "menu.play": "Go"})",
         "gives the name \"menu.play\" twice"},
        {"a name too long", "{\"" + std::string(eng::TextTables::kMaxKeyBytes + 1, 'a') + "\": \"x\"}",
         "longer than 128 bytes"},
        {"a text too long", "{\"a\": \"" + std::string(4097, 'x') + "\"}", "\"a\" is longer than 4 KiB"},
        {"too many texts", ManyEntries(4097), "more than 4096 texts"},
    };
    // Each case starts from a fresh object that has already read a good English table. The refused
    // text is then parsed for the same language, which shows that a failed read leaves the earlier
    // texts in place instead of clearing or half replacing them.
    for (const BadTable& c : cases) {
        eng::TextTables texts;
        std::string error;
        ASSERT_TRUE(texts.Parse("en", R"({"menu.play": "Start Game"})", "Text/en.json", error)) << error;
        EXPECT_FALSE(texts.Parse("en", c.json, "Text/en.json", error)) << c.what;
        // The third argument of Parse is the name the error starts with, so a message leads back
        // to its source.
        EXPECT_THAT(error, testing::StartsWith("Text/en.json")) << c.what;
        EXPECT_THAT(error, testing::HasSubstr(c.expected)) << c.what;
        const std::string* kept = texts.Find("en", "menu.play");
        ASSERT_NE(kept, nullptr) << c.what << ": the table read before stays";
        EXPECT_EQ(*kept, "Start Game") << c.what;
    }
}

TEST(TextTables, ReadsNamesAndTextsAsWrittenCommentsAndEmptyTablesIncluded) {
    eng::TextTables texts;
    std::string error;
    // The input has a comment line before the object, leading and doubled spaces in a text, and a
    // name using a letter, underscore, hyphen, capital, dot and digit. The doubled backslash hands
    // the parser the escape itself, which must come out as the multiplication sign.
    ASSERT_TRUE(texts.Parse(
        "ru",
        "// the menu\n{\"menu.play\": \"Начать игру\", \"hud.capturing\": \"  ·  захват {percent}%\","
        " \"a_b-C.9\": \"\\u00d7\"}",
        "Text/ru.json", error))
        << error;
    // A table without entries is accepted and still counts as a language, so "xx" is listed below.
    ASSERT_TRUE(texts.Parse("xx", "{}", "Text/xx.json", error)) << error;
    EXPECT_EQ(*texts.Find("ru", "menu.play"), "Начать игру");
    EXPECT_EQ(*texts.Find("ru", "hud.capturing"), "  ·  захват {percent}%") << "spaces stay as written";
    EXPECT_EQ(*texts.Find("ru", "a_b-C.9"), "×");
    EXPECT_EQ(texts.Find("ru", "menu.Play"), nullptr) << "names are exact";
    EXPECT_EQ(texts.Find("en", "menu.play"), nullptr) << "no English table";
    EXPECT_EQ(texts.Languages(), (std::vector<std::string>{"ru", "xx"}));
    // Keys come back sorted and not in the order of the file, where "menu.play" stands first.
    EXPECT_EQ(texts.Keys("ru"), (std::vector<std::string>{"a_b-C.9", "hud.capturing", "menu.play"}));
}

// A text one table lacks shows in the other language, one both lack as its own name, never as a
// blank; each gap is logged once however often it is drawn.
TEST(TextTables, AGapShowsTheOtherLanguageOrTheNameAndIsLoggedOnce) {
    eng::TextTables texts;
    std::string error;
    ASSERT_TRUE(texts.Parse("ru", R"({"menu.play": "Начать игру", "menu.back": "Назад"})", "ru", error));
    ASSERT_TRUE(texts.Parse("en", R"({"menu.play": "Start Game"})", "en", error));
    // Capturing starts after the ASSERT lines, so a failed parse cannot leave the test with the
    // capture still open.
    testing::internal::CaptureStderr();
    std::vector<std::string> shown;
    // Say takes the language, the name and the language to fall back on. The four calls cover a
    // text that is present, one found only in the fallback, one found in neither, and a language
    // with no table at all.
    for (int i = 0; i < 3; ++i) {
        shown.push_back(texts.Say("en", "menu.play", "ru"));
        shown.push_back(texts.Say("en", "menu.back", "ru"));
        shown.push_back(texts.Say("ru", "menu.gone", "en"));
        shown.push_back(texts.Say("de", "menu.play", "en"));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // The first round is checked apart from the later two: only the first may log, yet all three
    // must show the same texts.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"Start Game", "Назад", "menu.gone", "Start Game"}));
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 4, shown.end()),
              (std::vector<std::string>{"Start Game", "Назад", "menu.gone", "Start Game", "Start Game",
                                        "Назад", "menu.gone", "Start Game"}));
    // Counts how often a message occurs in the log; find resumes one character after each hit
    // until nothing is left.
    auto count = [&log](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("no \"menu.back\" in the en table, showing the ru text"), 1u) << log;
    EXPECT_EQ(count("no \"menu.gone\" in the ru table, showing the name"), 1u) << log;
    EXPECT_EQ(count("no \"menu.play\" in the de table"), 1u) << log;
    // The English table has this name, so reading it directly must log no gap.
    EXPECT_EQ(count("menu.play\" in the en"), 0u) << log;
}

// Which table a stored language reads: a damaged profile's language reads Russian, as a first run
// does, and its gaps show English.
TEST(GameText, AStoredLanguageReadsItsTableAndAnyOtherReadsRussian) {
    // The names show which table answered: "a" is in both, "b" only in Russian, "c" only in
    // English and "d" in neither. The two texts for "a" look alike, but one is Cyrillic and the
    // other Latin, so they compare as different.
    eng::Services services;
    std::string error;
    ASSERT_TRUE(services.Texts().Parse("ru", R"({"a": "а", "b": "б"})", "ru", error));
    ASSERT_TRUE(services.Texts().Parse("en", R"({"a": "a", "c": "c"})", "en", error));
    struct Case {
        int stored;
        const char *a, *b, *c;
    };
    // Stored 1 reads English and borrows "b" from Russian; 0, 2, -1 and 1000 read Russian and
    // borrow "c" from English. The capture keeps the gap messages out of the test output.
    testing::internal::CaptureStderr();
    for (const Case& c : {Case{0, "а", "б", "c"}, Case{1, "a", "б", "c"}, Case{2, "а", "б", "c"},
                          Case{-1, "а", "б", "c"}, Case{1000, "а", "б", "c"}}) {
        EXPECT_EQ(GameText::Say(services, c.stored, "a"), c.a) << c.stored;
        EXPECT_EQ(GameText::Say(services, c.stored, "b"), c.b) << c.stored;
        EXPECT_EQ(GameText::Say(services, c.stored, "c"), c.c) << c.stored;
        EXPECT_EQ(GameText::Say(services, c.stored, "d"), "d") << c.stored;
        // For a name in neither table Say returns the name itself, while Find returns null, so a
        // caller can tell a gap from a text.
        EXPECT_EQ(GameText::Find(services, c.stored, "d"), nullptr) << c.stored;
    }
    // Ends the capture; the text is dropped because this test does not check the log.
    testing::internal::GetCapturedStderr();
}

// Returns the whole file as one string, or an empty string when it cannot be opened.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Both tables the game ships name the same texts, and none is empty: a text added to one table
// only, or left blank, is found here rather than by a player.
TEST(GameText, TheShippedTablesHoldTheSameNamesAndNoEmptyText) {
    eng::TextTables texts;
    // Each entry of Tables() is used both to load a table and as the language its keys are read
    // under.
    for (const std::string& table : GameText::Tables()) {
        std::string error;
        ASSERT_TRUE(texts.Load(ZS_DATA_DIR, table, error)) << error;
        for (const std::string& key : texts.Keys(table))
            EXPECT_FALSE(texts.Find(table, key)->empty()) << table << " " << key;
    }
    // The names are compared in both directions, so a failure says which table lacks the text.
    // EXPECT keeps the loops going, and one run lists every missing name.
    const std::vector<std::string> russian = texts.Keys("ru"), english = texts.Keys("en");
    for (const std::string& key : russian)
        EXPECT_NE(texts.Find("en", key), nullptr) << key << " is missing from the English table";
    for (const std::string& key : english)
        EXPECT_NE(texts.Find("ru", key), nullptr) << key << " is missing from the Russian table";
    // Two empty tables would agree with each other, so a minimum size is needed as well.
    EXPECT_GT(russian.size(), 50u);
}

// The scenes name their texts: a word written into scene data would show in one language only.
TEST(GameText, TheSceneDataSpellsNoRussianWord) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZS_DATA_DIR) / "Scenes")) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = ReadFile(entry.path());
        for (size_t i = 0; i + 1 < text.size(); ++i) {
            // Plain char may be signed, in which case the byte 0xD0 would read as -48 and never
            // equal the constants below.
            const auto c = static_cast<unsigned char>(text[i]);
            // The lead bytes of the Cyrillic letters in UTF-8.
            if (c == 0xD0 || c == 0xD1) {
                // Quotes up to 40 bytes before the hit and 40 from it on: a hit at byte 100 shows
                // bytes 60 to 139, one at byte 10 starts from 0. The break keeps it to one failure
                // per file.
                ADD_FAILURE() << entry.path() << ": " << text.substr(i >= 40 ? i - 40 : 0, 80);
                break;
            }
        }
    }
}

} // namespace
