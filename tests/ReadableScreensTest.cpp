// Every screen a player meets reads clean on every shape of screen from 4:3 to 21:9, in both
// languages: the game binary walks the screenshot tour's scripts and, where the tour takes a
// picture, reports where each label's letters, each button and each picture land. Nothing may
// leave the screen, break a word, spill out of its box or run into another label or button.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    static Rect Of(const json& r) {
        return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    // Inside `outer`, give or take `slack` pixels.
    bool Inside(const Rect& outer, float slack) const {
        return x >= outer.x - slack && y >= outer.y - slack && x + w <= outer.x + outer.w + slack &&
               y + h <= outer.y + outer.h + slack;
    }
    // Sharing more than `slack` pixels each way with `o`.
    bool Overlaps(const Rect& o, float slack) const {
        return std::min(x + w, o.x + o.w) - std::max(x, o.x) > slack &&
               std::min(y + h, o.y + o.h) - std::max(y, o.y) > slack;
    }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "[" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << "]";
}

struct Widget {
    std::string name, text;
    Rect rect, ink;
    bool image = false, button = false;
    float alpha = 0, widestWord = 0;
    int frame = -1;
    bool Label() const { return !text.empty(); }
    std::string Says() const { return name + (text.empty() ? "" : " \"" + text + "\""); }
};

// What one `layout` line reports, and what of it a player sees.
struct Screen {
    explicit Screen(const json& layout) {
        surface = {0, 0, layout["surface"][0].get<float>(), layout["surface"][1].get<float>()};
        for (const json& j : layout["widgets"]) {
            Widget w;
            w.name = j["object"];
            w.rect = Rect::Of(j["rect"]);
            w.alpha = j["alpha"];
            w.image = j.value("image", false);
            w.button = j.value("button", false);
            w.frame = j.value("frame", -1);
            if (j.contains("text")) {
                w.text = j["text"];
                w.ink = Rect::Of(j["ink"]);
                w.widestWord = j["widestWord"];
            }
            widgets.push_back(w);
        }
    }
    bool Encloses(size_t outer, size_t inner) const {
        for (int f = widgets[inner].frame; f >= 0; f = widgets[size_t(f)].frame)
            if (size_t(f) == outer) return true;
        return false;
    }
    // Seen: not faded out, and not behind a picture drawn later that covers it (an open panel).
    bool Seen(size_t i) const {
        const Widget& w = widgets[i];
        if (w.alpha < 0.05f) return false;
        const Rect& shape = w.Label() ? w.ink : w.rect;
        for (size_t j = i + 1; j < widgets.size(); ++j) {
            const Widget& o = widgets[j];
            if (o.image && o.alpha >= 0.5f && !Encloses(j, i) && !Encloses(i, j) && shape.Inside(o.rect, 0))
                return false;
        }
        return true;
    }
    // Everything wrong with the screen, one line each.
    std::vector<std::string> Faults() const {
        std::vector<std::string> out;
        std::vector<size_t> labels, buttons;
        for (size_t i = 0; i < widgets.size(); ++i) {
            if (!Seen(i)) continue;
            if (widgets[i].Label()) labels.push_back(i);
            if (widgets[i].button) buttons.push_back(i);
        }
        auto say = [&out](const std::string& what, const Widget& a, const Rect& ra, const Widget* b = nullptr,
                          const Rect* rb = nullptr) {
            std::ostringstream line;
            line << what << ": " << a.Says() << " " << ra;
            if (b) line << " / " << b->Says() << " " << *rb;
            out.push_back(line.str());
        };
        for (size_t i : labels) {
            const Widget& w = widgets[i];
            if (!w.ink.Inside(surface, 0.5f)) say("off the screen", w, w.ink);
            // The outline is drawn a pixel or two around the letters.
            if (!w.ink.Inside(w.rect, 2)) say("spills out of its box", w, w.ink, &w, &w.rect);
            if (w.widestWord > w.rect.w + 1) say("a word does not fit the width", w, w.rect);
            if (w.frame >= 0 && !w.ink.Inside(widgets[size_t(w.frame)].rect, 1))
                say("spills out of the picture it sits on", w, w.ink, &widgets[size_t(w.frame)],
                    &widgets[size_t(w.frame)].rect);
        }
        for (size_t a = 0; a < labels.size(); ++a)
            for (size_t b = a + 1; b < labels.size(); ++b) {
                const Widget &A = widgets[labels[a]], &B = widgets[labels[b]];
                if (A.ink.Overlaps(B.ink, 2)) say("labels run into each other", A, A.ink, &B, &B.ink);
            }
        for (size_t a = 0; a < buttons.size(); ++a) {
            const Widget& A = widgets[buttons[a]];
            if (!A.rect.Inside(surface, 0.5f)) say("button off the screen", A, A.rect);
            for (size_t b = a + 1; b < buttons.size(); ++b) {
                const Widget& B = widgets[buttons[b]];
                if (!Encloses(buttons[a], buttons[b]) && !Encloses(buttons[b], buttons[a]) &&
                    A.rect.Overlaps(B.rect, 1))
                    say("buttons overlap", A, A.rect, &B, &B.rect);
            }
        }
        for (size_t l : labels)
            for (size_t b : buttons)
                if (!Encloses(b, l) && widgets[l].ink.Overlaps(widgets[b].rect, 2))
                    say("a label lies on another button", widgets[l], widgets[l].ink, &widgets[b],
                        &widgets[b].rect);
        return out;
    }
    Rect surface;
    std::vector<Widget> widgets;
};

// A run of the screenshot tour: its script, with every picture replaced by a layout report.
struct TourRun {
    const char* script;
    int scene;
    std::vector<std::pair<const char*, int>> prefs;
};

const TourRun kTour[] = {
    // The widest coin balance the counters must hold: seven digits.
    {"menu.jsonl", 0, {{"Coins", 9999999}}},
    // Each shop refusing a purchase, its balance in mid-shake, with the builder beside the menu's balance.
    {"menu_refused.jsonl", 0, {{"Coins", 5}, {"Character", 2}}},
    {"demo.jsonl", 1, {}},
    {"match_end.jsonl", 1, {{"Mode", 1}}},
    {"defeat.jsonl", 1, {}},
    {"match.jsonl", 1, {{"Map", 0}, {"Mode", 0}}},
    {"match.jsonl", 1, {{"Map", 1}, {"Mode", 1}}},
    {"match.jsonl", 1, {{"Map", 2}, {"Mode", 2}}},
};

// The tour's script for one run, with each picture replaced by the `report` verb.
std::string TourScript(const TourRun& run, int language, const char* report = "layout") {
    std::string text = json{{"t", 0}, {"pref", "Language"}, {"int", language}}.dump() + "\n";
    for (const auto& [key, value] : run.prefs)
        text += json{{"t", 0}, {"pref", key}, {"int", value}}.dump() + "\n";
    std::ifstream in(std::filesystem::path(ZS_TEST_FIXTURES) / ".." / "screenshots" / run.script);
    for (std::string line; std::getline(in, line);) {
        json command = json::parse(line);
        if (command.contains("screenshot")) {
            command[report] = true;
            command.erase("screenshot");
        }
        text += command.dump() + "\n";
    }
    return text;
}

class ReadableScreens : public testing::TestWithParam<const char*> {};

TEST_P(ReadableScreens, NothingLeavesTheScreenSpillsOrOverlapsInEitherLanguage) {
    for (int language : {0, 1})
        for (const TourRun& tour : kTour) {
            test::GameOptions options;
            options.scene = tour.scene;
            options.seed = 7;
            options.extra = std::string("--window ") + GetParam();
            test::GameRun run = test::RunGame(TourScript(tour, language), options);
            std::string where = std::string(tour.script) + " in language " + std::to_string(language);
            for (const auto& [key, value] : tour.prefs)
                where += ", " + std::string(key) + " " + std::to_string(value);
            SCOPED_TRACE(where);
            ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
            int screens = 0;
            for (const json& line : run.lines) {
                if (!line.contains("layout")) continue;
                ++screens;
                const Screen screen(line["layout"]);
                EXPECT_EQ(screen.surface.w, std::stof(GetParam()));
                for (const std::string& fault : screen.Faults())
                    ADD_FAILURE() << "at t = " << line["t"] << ": " << fault;
            }
            EXPECT_GT(screens, 0);
            std::error_code ec;
            std::filesystem::remove_all(run.dir, ec);
        }
}

bool HasCyrillic(const std::string& s) {
    for (unsigned char c : s)
        if (c == 0xD0 || c == 0xD1) return true; // the lead bytes of the Cyrillic letters in UTF-8
    return false;
}

// What every `texts` line of a run showed, by time and label.
std::map<double, std::map<std::string, std::string>> ShownTexts(const test::GameRun& run) {
    std::map<double, std::map<std::string, std::string>> out;
    for (const json& line : run.lines)
        if (line.contains("texts"))
            for (const json& t : line["texts"]) out[line["t"].get<double>()][t["object"]] = t["text"];
    return out;
}

// A damaged or edited profile with a language the game has no texts for: every screen of the tour
// shows Russian wherever the Russian interface shows text, never a blank label and never English.
TEST(ReadableScreens, AnUnknownLanguageShowsRussianLabelsNeverBlankOnes) {
    for (const TourRun& tour : kTour) {
        SCOPED_TRACE(tour.script + std::string(tour.prefs.empty() ? "" : ", mode ") +
                     (tour.prefs.empty() ? "" : std::to_string(tour.prefs.back().second)));
        std::map<int, std::map<double, std::map<std::string, std::string>>> shown;
        for (int language : {0, 1, 7}) {
            test::GameOptions options;
            options.scene = tour.scene;
            options.seed = 7;
            test::GameRun run = test::RunGame(TourScript(tour, language, "texts"), options);
            ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
            shown[language] = ShownTexts(run);
            std::error_code ec;
            std::filesystem::remove_all(run.dir, ec);
        }
        ASSERT_FALSE(shown[0].empty());
        for (const auto& [t, russian] : shown[0])
            for (const auto& [label, text] : russian) {
                if (text.empty()) continue;
                SCOPED_TRACE("at t = " + std::to_string(t) + ", " + label + " (Russian \"" + text + "\")");
                auto seen = shown[7][t].find(label);
                ASSERT_NE(seen, shown[7][t].end()) << "not shown";
                const std::string& unknown = seen->second;
                EXPECT_FALSE(unknown.empty());
                EXPECT_TRUE(HasCyrillic(unknown) || unknown == text) << unknown;
                if (shown[1][t][label] != text) {
                    EXPECT_NE(unknown, shown[1][t][label]) << "English";
                }
            }
    }
}

// The advert stand-in's screens speak the player's language, the one they switched to a moment
// before included: its title, its kind, the countdown before it can be closed and how to close it.
TEST(ReadableScreens, TheAdvertSpeaksThePlayersLanguage) {
    struct Case {
        int scene, language;
        bool switchToEnglish; // the player presses English in the menu just before
        const char *title, *kind, *countdown, *close;
    };
    const Case cases[] = {
        {0, 0, false, "РЕКЛАМА", "Видео с наградой", "Закрыть можно через 3 с", "Нажмите ×, чтобы закрыть"},
        {0, 1, false, "AD", "Rewarded video", "You can close it in 3 s", "Tap × to close"},
        {0, 0, true, "AD", "Rewarded video", "You can close it in 3 s", "Tap × to close"},
        {0, 7, false, "РЕКЛАМА", "Видео с наградой", "Закрыть можно через 3 с", "Нажмите ×, чтобы закрыть"},
        {1, 0, false, "РЕКЛАМА", "Рекламная пауза", "Закрыть можно через 3 с", "Нажмите ×, чтобы закрыть"},
        {1, 1, false, "AD", "Advert break", "You can close it in 3 s", "Tap × to close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene) + ", language " + std::to_string(c.language) +
                     (c.switchToEnglish ? ", switched to English" : ""));
        std::vector<json> script = {{{"t", 0}, {"pref", "Language"}, {"int", c.language}},
                                    {{"t", 0}, {"pref", "Mode"}, {"int", 1}},
                                    {{"t", 1.5}, {"layout", true}},
                                    {{"t", 6}, {"layout", true}},
                                    {{"t", 6.1}, {"quit", true}}};
        if (c.switchToEnglish)
            script.push_back(
                {{"t", 0.5}, {"press", {{"op", "Change"}, {"arg", 1}, {"component", "MenuLanguage"}}}});
        if (c.scene == 0)
            script.push_back({{"t", 1}, {"press", {{"op", "ShowRewarded"}, {"component", "AdsManager"}}}});
        else // the match is won at once, and the interstitial shows over the victory
            script.push_back({{"t", 0.5},
                              {"set", "#MainCamera"},
                              {"component", "GameModesContoller"},
                              {"field", "Timer"},
                              {"value", 1}});
        test::GameOptions options;
        options.scene = c.scene;
        test::GameRun run = test::RunGame(script, options);
        ASSERT_EQ(run.status, 0) << testing::PrintToString(run.Errors());
        std::map<std::string, std::string> counting, closable;
        for (auto [t, into] : {std::pair{1.5, &counting}, std::pair{6.0, &closable}}) {
            const json* line = run.At(t, "layout");
            ASSERT_TRUE(line);
            for (const json& w : (*line)["layout"]["widgets"])
                if (w.contains("text") && w["object"].get<std::string>().rfind("advert.", 0) == 0)
                    (*into)[w["object"]] = w["text"];
        }
        EXPECT_EQ(counting["advert.title"], c.title);
        EXPECT_EQ(counting["advert.kind"], c.kind);
        EXPECT_EQ(counting["advert.hint"], c.countdown);
        EXPECT_EQ(counting["advert.close.count"], "3");
        EXPECT_EQ(closable["advert.kind"], c.kind);
        EXPECT_EQ(closable["advert.hint"], c.close);
        EXPECT_EQ(closable["advert.close.cross"], "×");
        std::error_code ec;
        std::filesystem::remove_all(run.dir, ec);
    }
}

INSTANTIATE_TEST_SUITE_P(FourByThreeToTwentyOneByNine, ReadableScreens,
                         testing::Values("1440x1080", "1920x1200", "1920x1080", "2400x1080", "2560x1080"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return "at_" + std::string(info.param);
                         });

} // namespace
