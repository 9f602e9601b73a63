// Every screen a player meets speaks one language: the game walks the menu's panels, shops (every
// character and weapon, and a refused purchase), chooser (every map and mode) and settings pages, the advert
// and the message that none is to be had, the match's HUD in every mode, its settings pages, the
// interstitial, victory and defeat, the demonstration's caption and a match the pilot plays, in Russian and
// in English, and reports every label laid out. A Russian label holds no Latin letter and an English one no
// Cyrillic letter (the developer's name, the language buttons' own names and the "{name}" marks aside); a
// label shows text in both languages or in neither; no label shows the name of a text instead of the text,
// and no text is missing from the table that was asked.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// One walk: a script (a file of the screenshot tour, or lines of its own) with a report of every
// label where the tour takes a picture.
struct Walk {
    const char* name;
    int scene;
    std::vector<std::pair<const char*, int>> prefs;
    const char* tourFile = nullptr;
    std::vector<json> lines = {};
    const char* extra = "";
};

const json kReport = {{"layout", true}};

std::vector<Walk> Walks() {
    auto at = [](double t, json command) {
        command["t"] = t;
        return command;
    };
    // Every map, mode, character and weapon the menu can show, each page reported.
    std::vector<json> everyItem;
    double t = 0;
    auto step = [&](double wait, json command) { everyItem.push_back(at(t += wait, std::move(command))); };
    auto press = [](const char* component, const char* op, int arg = 0) {
        return json{{"press", {{"op", op}, {"arg", arg}, {"component", component}}}};
    };
    step(0.5, press("MenuAnimatorController", "Change", 1));
    step(1.2, kReport);
    for (int i = 0; i < 3; ++i) {
        step(0.1, press("ChooseMapPanel", "Next"));
        step(0.05, press("ChooseModePanel", "Next"));
        step(0.1, kReport);
    }
    step(0.1, press("MenuAnimatorController", "Change", 0));
    step(0.1, press("MenuAnimatorController", "Change", 3));
    for (int i = 0; i < 3; ++i) {
        step(1.2, kReport);
        step(0.1, press("ChangeCharacterPanel", "Next"));
    }
    step(0.1, press("MenuAnimatorController", "Change", 0));
    step(0.1, press("MenuAnimatorController", "Change", 4));
    step(1.2, kReport);
    for (int category : {0, 1, 2}) {
        step(0.1, press("ChangeGunPanel", "ChangeCurrent", category));
        for (int i = 0; i < (category == 0 ? 6 : 3); ++i) {
            step(0.1, kReport);
            step(0.1, press("ChangeGunPanel", "Next"));
        }
    }
    step(0.1, {{"quit", true}});
    return {
        {"menu", 0, {{"Coins", 9999999}}, "menu.jsonl"},
        {"every item of the menu", 0, {{"Coins", 9999999}}, nullptr, everyItem},
        {"refused purchases", 0, {{"Coins", 5}, {"Character", 2}}, "menu_refused.jsonl"},
        {"demonstration caption", 1, {}, "demo.jsonl"},
        {"match settings, interstitial, victory", 1, {{"Mode", 1}}, "match_end.jsonl"},
        {"defeat", 1, {}, "defeat.jsonl"},
        {"waves HUD", 1, {{"Map", 0}, {"Mode", 0}}, "match.jsonl"},
        {"race HUD", 1, {{"Map", 1}, {"Mode", 1}}, "match.jsonl"},
        {"capture HUD", 1, {{"Map", 2}, {"Mode", 2}}, "match.jsonl"},
        // Asked for before the first advert has loaded: the player is told there is none.
        {"no advert",
         0,
         {},
         nullptr,
         {at(0.1, {{"press", {{"op", "ShowRewarded"}, {"component", "AdsManager"}}}}), at(0.4, kReport),
          at(0.5, {{"quit", true}})}},
        // The capture zone filling under the player: the zones line says how far.
        {"capturing",
         1,
         {{"Map", 0}, {"Mode", 2}},
         nullptr,
         {at(0.5, {{"set", "#Zone"}, {"component", "Zone"}, {"field", "isTouch"}, {"value", true}}),
          at(0.6, kReport), at(0.7, {{"quit", true}})}},
        // The pilot goes from the menu into a match and plays it, as the demonstration does.
        {"pilot",
         0,
         {},
         nullptr,
         {at(1, kReport), at(4, kReport), at(10, kReport), at(20, kReport), at(20.1, {{"quit", true}})},
         "--bot"},
    };
}

std::string Script(const Walk& walk, int language) {
    std::string text = json{{"t", 0}, {"pref", "Language"}, {"int", language}}.dump() + "\n";
    for (const auto& [key, value] : walk.prefs)
        text += json{{"t", 0}, {"pref", key}, {"int", value}}.dump() + "\n";
    if (walk.tourFile) {
        std::ifstream in(std::filesystem::path(ZS_TEST_FIXTURES) / ".." / "screenshots" / walk.tourFile);
        for (std::string line; std::getline(in, line);) {
            json command = json::parse(line);
            if (command.contains("screenshot")) {
                command.erase("screenshot");
                command["layout"] = true;
            }
            text += command.dump() + "\n";
        }
    }
    for (const json& line : walk.lines) text += line.dump() + "\n";
    return text;
}

// The code points of a UTF-8 text.
std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + size_t(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        out += cp;
        i += size_t(length);
    }
    return out;
}

bool Cyrillic(char32_t c) {
    return c >= 0x0400 && c <= 0x052F;
}
bool Latin(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F);
}

// The letters of the other language's alphabet in a label, or "" when there are none.
std::string Foreign(std::string text, int language) {
    if (text == "Русский" || text == "English") return ""; // the language buttons name themselves
    for (const std::string& neutral : {std::string("Vellamorn")})
        for (size_t at; (at = text.find(neutral)) != std::string::npos;) text.erase(at, neutral.size());
    text = std::regex_replace(text, std::regex(R"(\{[A-Za-z]+\})"), "");
    std::string out;
    for (char32_t c : CodePoints(text))
        if (language == 0 ? Latin(c) : Cyrillic(c)) {
            out = text;
            break;
        }
    return out;
}

struct Label {
    std::string object, text;
};
// Every widget of every report of a run, by time, in the order the layout lists them, with its text
// ("" for a picture or an empty label).
using Reports = std::map<double, std::vector<Label>>;

Reports Labels(const test::GameRun& run) {
    Reports out;
    for (const json& line : run.lines)
        if (line.contains("layout"))
            for (const json& w : line["layout"]["widgets"])
                if (w.value("alpha", 1.0) >= 0.05)
                    out[line["t"].get<double>()].push_back({w["object"], w.value("text", "")});
    return out;
}

TEST(OneLanguageScreens, EveryLabelOfEveryScreenIsInThePlayersLanguage) {
    const std::regex textName(R"([a-z]+(\.[A-Za-z0-9_-]+)+)");
    for (const Walk& walk : Walks()) {
        SCOPED_TRACE(walk.name);
        std::map<int, Reports> reports;
        for (int language : {0, 1}) {
            SCOPED_TRACE(language == 0 ? "Russian" : "English");
            test::GameOptions options;
            options.scene = walk.scene;
            options.seed = 7;
            options.extra = walk.extra;
            test::GameRun run = test::RunGame(Script(walk, language), options);
            ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors()) << run.log;
            EXPECT_EQ(run.log.find("text: no \""), std::string::npos) << "a text the tables lack:\n"
                                                                      << run.log;
            reports[language] = Labels(run);
            ASSERT_FALSE(reports[language].empty()) << "no screen was reported";
            size_t seen = 0;
            for (const auto& [t, labels] : reports[language])
                for (const Label& l : labels) {
                    if (!l.text.empty()) ++seen;
                    EXPECT_EQ(Foreign(l.text, language), "") << "at t = " << t << ", " << l.object;
                    EXPECT_FALSE(std::regex_match(l.text, textName))
                        << "at t = " << t << ", " << l.object << " shows the name of a text: " << l.text;
                }
            EXPECT_GT(seen, 0u);
            std::error_code ec;
            std::filesystem::remove_all(run.dir, ec);
        }
        // The same screens in both languages: a label that says something in one says something in
        // the other (a label with nothing to say is not laid out, so they are matched by name).
        for (const auto& report : reports[0]) {
            const double t = report.first;
            std::map<std::string, std::pair<std::string, std::string>> texts; // Russian, English
            for (int language : {0, 1}) {
                std::map<std::string, int> seen;
                for (const Label& l : reports[language][t]) {
                    auto& both = texts[l.object + "#" + std::to_string(seen[l.object]++)];
                    (language == 0 ? both.first : both.second) = l.text;
                }
            }
            for (const auto& [object, pair] : texts)
                EXPECT_EQ(pair.first.empty(), pair.second.empty())
                    << "at t = " << t << ", " << object << ": \"" << pair.first << "\" / \"" << pair.second
                    << "\"";
        }
    }
}

} // namespace
