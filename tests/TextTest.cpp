// The menu's and the match's text tables and the typewriter label.
#include "GameLanguage.h"
#include "MenuLanguage.h"
#include "Services.h"
#include "TestWorld.h"
#include "TextPro.h"
#include "Ui.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

using test::TestWorld;

namespace {

// Field names of the MenuLanguage component. The order matters: entry i here belongs to entry i of
// kMenuRussian and kMenuEnglish, so "Blood" at index 9 pairs with the tenth text of each. A new
// label has to go into all three lists at the same place.
const std::vector<std::string> kMenuLabels = {"PlayButton",
                                              "SettingsButton",
                                              "Sound",
                                              "Video",
                                              "Control",
                                              "CloseSettings",
                                              "Music",
                                              "SFX",
                                              "PostProcessing",
                                              "Blood",
                                              "Effects",
                                              "JoyOpacity",
                                              "About",
                                              "Version",
                                              "BackMap",
                                              "NextMap",
                                              "PistolButton",
                                              "ArButton",
                                              "KnifeButton",
                                              "CloseGun",
                                              "AdButton",
                                              "CloseCharacters",
                                              "ChangeGunsButtons",
                                              "StartButton"};
// Field names of the GameLanguage component, paired by index with kGameRussian and kGameEnglish.
// The order differs from the menu's list, so texts cannot be copied across by position. ToMenu,
// ToMenu1 and ToMenu2 are separate labels that share one text.
const std::vector<std::string> kGameLabels = {
    "Sound",          "Video",    "Control", "CloseSettings", "ToMenu", "About",
    "Version",        "MusicOn",  "SoundOn", "JoyOpacity",    "Blood",  "Effects",
    "PostProcessing", "LogoLose", "LogoWin", "ToMenu1",       "ToMenu2"};

// One label object per field, "L_<field>", each starting with the text "scene".
std::string LanguageScene(const std::string& component, const std::vector<std::string>& labels) {
    using nlohmann::json;
    // The doubled braces make an object with one member, "type", to which the loop adds one member
    // per label.
    json c = {{"type", component}};
    json objects = json::array();
    for (const std::string& l : labels) {
        // A field is given the name of its label's object: "Sound" holds "L_Sound". The
        // placeholder text "scene" appears in none of the expected lists, so a label the component
        // failed to write shows up as a mismatch.
        c[l] = "L_" + l;
        objects.push_back({{"name", "L_" + l}, {"components", {{{"type", "Text"}, {"text", "scene"}}}}});
    }
    // The object carrying the component goes to the front, so its fields name objects that come
    // later in the list. The tests find the component under the name "Texts".
    objects.insert(objects.begin(), json{{"name", "Texts"}, {"components", {c}}});
    return json{{"objects", objects}}.dump();
}

// A world holding one language component and its labels, with the language stored beforehand.
// Check `loaded` before calling Texts(), which needs a scene with its labels in it.
struct Tables {
    Tables(const std::string& component, const std::vector<std::string>& labels, int language)
        : labels(labels) {
        // The order counts: creating the world installs a fresh profile, the language is then put
        // into it, and Load runs the creation steps in which the component reads it. A value
        // stored after Load would come too late for the first texts.
        w.Prefs().SetInt("Language", language);
        loaded = w.Load(LanguageScene(component, labels));
    }
    // Reads the labels in the order of `labels`, so the result compares directly with one of the
    // expected lists.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const std::string& l : labels) out.push_back(w.Get<eng::Text>("L_" + l)->text);
        return out;
    }
    TestWorld w;
    std::vector<std::string> labels;
    bool loaded = false;
};

// Expected texts in the order of kMenuLabels. The version entry keeps {version} as written: the
// label's own text holds the name in braces, and filling it in is a separate step, tested with
// FillText below.
const std::vector<std::string> kMenuRussian = {"Начать игру",
                                               "Настройки",
                                               "Звук",
                                               "Видео",
                                               "Управление",
                                               "Закрыть",
                                               "Музыка",
                                               "Звуки",
                                               "Пост-обработка",
                                               "Кровь",
                                               "Эффекты",
                                               "Прозрачность кнопок",
                                               "Разработчик: Vellamorn",
                                               "Версия {version}",
                                               "Назад",
                                               "Дальше",
                                               "Пистолет",
                                               "Винтовка",
                                               "Холодное оружие",
                                               "Назад",
                                               "+10 монет(Реклама)",
                                               "Назад",
                                               "Изменить оружие",
                                               "Старт"};
// The English counterparts, again in the order of kMenuLabels. "Back" stands there three times,
// once each for BackMap, CloseGun and CloseCharacters.
const std::vector<std::string> kMenuEnglish = {"Start Game",
                                               "Settings",
                                               "Sound",
                                               "Video",
                                               "Control",
                                               "Close",
                                               "Music",
                                               "SFX",
                                               "Post-processing",
                                               "Blood",
                                               "Effects",
                                               "Buttons opacity",
                                               "Developer: Vellamorn",
                                               "Version {version}",
                                               "Back",
                                               "Next",
                                               "Gun",
                                               "Assault rifle",
                                               "Melee weapon",
                                               "Back",
                                               "+10 coins(AD)",
                                               "Back",
                                               "Change weapon",
                                               "Start"};
// Expected texts in the order of kGameLabels: index 13, LogoLose, is the defeat text and index 14,
// LogoWin, the one for a completed match.
const std::vector<std::string> kGameRussian = {"Звук",
                                               "Видео",
                                               "Управление",
                                               "Закрыть",
                                               "В меню",
                                               "Разработчик: Vellamorn",
                                               "Версия {version}",
                                               "Музыка",
                                               "Звуки",
                                               "Прозрачность кнопок",
                                               "Кровь",
                                               "Эффекты",
                                               "Пост-обработка",
                                               "Поражение",
                                               "Пройдено",
                                               "В меню",
                                               "В меню"};
// The same order in English; the last two entries belong to ToMenu1 and ToMenu2.
const std::vector<std::string> kGameEnglish = {
    "Sound",    "Video",   "Control",         "Close", "To Menu", "Developer: Vellamorn", "Version {version}",
    "Music",    "SFX",     "Buttons opacity", "Blood", "Effects", "Post-processing",      "Defeat",
    "Complete", "To Menu", "To Menu"};

} // namespace

// Goes from Russian to English, to a language without texts and back. Change has to update the
// labels within the call, as no frame is run between a change and its check.
TEST(MenuLanguage, WritesTheStoredLanguageAndEveryButtonSwitchesAllLabelsAtOnce) {
    Tables t("MenuLanguage", kMenuLabels, 0);
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    EXPECT_EQ(t.Texts(), kMenuRussian) << "a fresh profile reads Russian";
    auto* texts = t.w.Get<MenuLanguage>("Texts");
    texts->Change(1);
    EXPECT_EQ(t.Texts(), kMenuEnglish);
    EXPECT_EQ(t.w.Prefs().GetInt("Language"), 1);
    EXPECT_EQ(texts->Language, 1);
    // Here 2 is stored in the profile although the labels stay English. The same value found at
    // creation gives Russian instead, as AStoredLanguageWithoutTextsShowsTheRussianOnes checks, so
    // switching and starting up treat it differently.
    texts->Change(2);
    EXPECT_EQ(t.Texts(), kMenuEnglish) << "a language without texts changes no label";
    EXPECT_EQ(t.w.Prefs().GetInt("Language"), 2);
    texts->Change(0);
    EXPECT_EQ(t.Texts(), kMenuRussian);
}

// Starts with English stored, so the first check fails if creation ignores the profile and falls
// back on Russian.
TEST(GameLanguage, WritesTheStoredLanguageAndEveryButtonSwitchesAllLabelsAtOnce) {
    Tables t("GameLanguage", kGameLabels, 1);
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    EXPECT_EQ(t.Texts(), kGameEnglish);
    auto* texts = t.w.Get<GameLanguage>("Texts");
    texts->Change(0);
    EXPECT_EQ(t.Texts(), kGameRussian);
    EXPECT_EQ(t.w.Prefs().GetInt("Language"), 0);
    texts->Change(2);
    EXPECT_EQ(t.Texts(), kGameRussian);
}

// The scene's labels hold no words of their own: a damaged profile's language reads Russian, as a
// first run does.
TEST(GameLanguage, AStoredLanguageWithoutTextsShowsTheRussianOnes) {
    // Both components go through the same steps. The tuples are written out in full because the
    // elements of a braced list must share one type; the component name becomes a std::string when
    // Tables is built.
    for (const auto& [component, labels, russian] : {std::tuple{"GameLanguage", kGameLabels, kGameRussian},
                                                     std::tuple{"MenuLanguage", kMenuLabels, kMenuRussian}}) {
        Tables t(component, labels, 2);
        ASSERT_TRUE(t.loaded) << t.w.lastError;
        EXPECT_EQ(t.Texts(), russian) << component;
    }
}

namespace {

// A world with a single label whose Text is revealed by a TextPro. Load runs creation, so the
// first letter is already showing once the constructor is done. `pro` points into the scene owned
// by `w` and must not outlive it.
struct Typewriter {
    // With the default 120 frames a second, a delay of 0.1 s is 12 frames.
    explicit Typewriter(const std::string& text, float delay = 0.1f) {
        nlohmann::json scene = {
            {"objects",
             {{{"name", "Label"},
               {"components",
                {{{"type", "Text"}, {"text", text}}, {{"type", "TextPro"}, {"letterDelay", delay}}}}}}}};
        loaded = w.Load(scene.dump());
        pro = w.Get<TextPro>("Label");
    }
    std::string Shown() const { return w.Get<eng::Text>("Label")->text; }
    // What the label shows at each frame start from now until `seconds`, without repeats.
    std::vector<std::string> ShownUntil(double seconds) {
        // The first entry is what shows before any frame runs. A text is added only when it
        // differs from the last one added, so the 12 frames spent on "ab" give one entry, while a
        // text that came back later would be listed again.
        std::vector<std::string> out = {Shown()};
        // The small margin absorbs rounding in the summed frame times, as in RunUntil; without it
        // the loop could run one frame too many.
        while (w.Now() + 1e-9 < seconds) {
            w.Frame();
            if (Shown() != out.back()) out.push_back(Shown());
        }
        return out;
    }
    TestWorld w;
    bool loaded = false;
    TextPro* pro = nullptr;
};

} // namespace

// Words only the app knows, such as its version, fill in where a label names them.
TEST(TextValues, FillOnlyTheNamesTheyKnow) {
    eng::Services services;
    services.SetTextValue("version", "1.2.3");
    // A known name with an empty value is filled with nothing, so "[{empty}]" becomes "[]", unlike
    // an unknown name, which keeps its braces.
    services.SetTextValue("empty", "");
    // Unknown names, unclosed braces and stray braces come through unchanged. In "{a{version}}"
    // only the inner name is filled, which gives "{a1.2.3}" and leaves the outer pair in place.
    const std::pair<const char*, const char*> cases[] = {
        {"Version {version}", "Version 1.2.3"},
        {"{version}/{version}", "1.2.3/1.2.3"},
        {"{other} {version}", "{other} 1.2.3"},
        {"{a{version}}", "{a1.2.3}"},
        {"[{empty}]", "[]"},
        {"open {version", "open {version"},
        {"}{version}{", "}1.2.3{"},
        {"Версия {version}", "Версия 1.2.3"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(services.FillText(text), shown) << text;
}

// Follows "abc" at 0.1 s a letter: "a" at creation, "ab" at 0.1 s, "abc" at 0.2 s, and the end of
// the sequence at 0.3 s.
TEST(TextPro, RevealsOneLetterEveryDelayFromTheFirstAtOnce) {
    Typewriter t("abc");
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    EXPECT_EQ(t.Shown(), "a") << "the first letter shows at once";
    // Stops on the last frame before the letter is due. One and a half frames before 0.1 s is
    // 0.0875 s, halfway between frame 10 at 0.0833 and frame 11 at 0.0917, so rounding cannot
    // shift the stop to another frame. Frame 12 then brings the letter.
    t.w.RunUntil(0.1 - 1.5 * t.w.Dt());
    EXPECT_EQ(t.Shown(), "a");
    t.w.RunUntil(0.1);
    EXPECT_EQ(t.Shown(), "ab");
    t.w.RunUntil(0.2 - 1.5 * t.w.Dt());
    EXPECT_EQ(t.Shown(), "ab");
    t.w.RunUntil(0.2);
    EXPECT_EQ(t.Shown(), "abc");
    // The sequence is still running with the whole text on show, since it waits out one more delay
    // after the last letter.
    EXPECT_EQ(t.w.scene->GetScheduler().RunningSequences(), 1u);
    t.w.RunUntil(0.3);
    EXPECT_EQ(t.w.scene->GetScheduler().RunningSequences(), 0u)
        << "the reveal ends a delay after the last letter";
    // fullText keeps the complete text during the reveal, while the Text component holds only the
    // part shown so far.
    EXPECT_EQ(t.pro->fullText, "abc");
}

// Each of these letters takes two bytes in UTF-8. Stepping by bytes would take six steps and show
// half letters in between; the list allows just three whole ones.
TEST(TextPro, RussianTextShowsOneLetterPerStep) {
    Typewriter t("Жук");
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    EXPECT_EQ(t.ShownUntil(0.5), (std::vector<std::string>{"Ж", "Жу", "Жук"}));
}

// With no first letter to show, the reveal must finish without waiting for a delay: after one
// frame no sequence is left.
TEST(TextPro, EmptyTextEndsAtOnce) {
    Typewriter t("");
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    t.w.Frame();
    EXPECT_EQ(t.Shown(), "");
    EXPECT_EQ(t.w.scene->GetScheduler().RunningSequences(), 0u);
}

// Replaces a text halfway through its reveal. The old sequence has to stop, or its "abc", due at
// 0.2 s, would turn up among the texts collected below.
TEST(TextPro, ANewTextMidRevealStartsOverAndNoOldLetterFollows) {
    Typewriter t("abcdef");
    ASSERT_TRUE(t.loaded) << t.w.lastError;
    // 0.15 s lies midway between the second letter at 0.1 s and the third at 0.2 s, so the old
    // reveal is sure to be unfinished.
    t.w.RunUntil(0.15);
    EXPECT_EQ(t.Shown(), "ab");
    t.pro->ChangeText("xy");
    // ChangeText shows the first letter within the call, before any frame runs. The second follows
    // one delay later, at about 0.25 s.
    EXPECT_EQ(t.Shown(), "x");
    EXPECT_EQ(t.ShownUntil(1), (std::vector<std::string>{"x", "xy"}));
    // Passing the text already on show must not be skipped as no change.
    t.pro->ChangeText("xy");
    EXPECT_EQ(t.Shown(), "x") << "the same text is revealed again from its first letter";
}

// Loading with create set to false leaves the components in place with their creation steps still
// to run, so ChangeText can be called ahead of them.
TEST(TextPro, ATextHandedOverBeforeItsOwnCreationIsRevealedWhole) {
    TestWorld w;
    ASSERT_TRUE(w.Load(R"({"objects": [{"name": "Label", "components": [
        {"type": "Text", "text": "scene"}, {"type": "TextPro"}]}]})",
                       false));
    w.Get<TextPro>("Label")->ChangeText("new");
    // Creation must now keep "new" and not start over from the label's own "scene". No letterDelay
    // is given, so the component's default has to get through three letters within 0.5 s.
    w.scene->RunCreation();
    w.RunUntil(0.5);
    EXPECT_EQ(w.Get<eng::Text>("Label")->text, "new");
}
