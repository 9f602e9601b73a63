/*
 * Rewrites the match's on-screen readouts every frame from the state held by GameModesContoller
 * and StatisticManager. Update reads the language and mode afresh each time, so a change of
 * language shows at the next update without any notice. Nothing runs without GM, and ProgressText
 * and MatchOver count on that check because they use GM directly. Each label is optional and
 * skipped when unset.
 */
#include "HudReadout.h"

#include "GameModesContoller.h"
#include "GameObject.h"
#include "GameText.h"
#include "Profile.h"
#include "StatisticManager.h"
#include "Zone.h"

#include <algorithm>
#include <cmath>

void HudReadout::DeclareFields(eng::FieldVisitor& f) {
    f("GM", GM);
    f.Optional("SM", SM);
    f.Optional("GoalLabel", GoalLabel);
    f.Optional("ProgressLabel", ProgressLabel);
    f.Optional("ClockLabel", ClockLabel);
    f.Optional("HpLabel", HpLabel);
    f.Optional("AmmoLabel", AmmoLabel);
    f.Optional("KillsLabel", KillsLabel);
    f.Optional("Clock", Clock);
    f.Optional("ModeLines", ModeLines);
}

// Formats seconds as minutes and two-digit seconds: 125 gives 2 and 5, hence "2:05". Negative
// input reads "0:00", and minutes are not wrapped into hours.
std::string HudReadout::ClockText(int seconds) {
    seconds = std::max(seconds, 0);
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

const std::string& HudReadout::Say(int language, const std::string& key) const {
    return GameText::Say(Services(), language, key);
}

// Builds the progress line for the mode: time left in mode 1, zones taken in mode 2. Other modes
// give an empty string, which clears the label.
std::string HudReadout::ProgressText(int mode, int language) const {
    using Text = GameText;
    if (mode == 1) return Text::Fill(Say(language, "hud.timeLeft"), "time", ClockText(GM->Timer));
    if (mode != 2) return ""; // the waves mode has its own wave counter
    // Capped so that the line never shows more zones taken than needed.
    const int taken = std::min(GM->ZoneCounter, GameModesContoller::kZonesToWin);
    std::string line = Text::Fill(Text::Fill(Say(language, "hud.zones"), "taken", std::to_string(taken)),
                                  "needed", std::to_string(GameModesContoller::kZonesToWin));
    eng::GameObject* zoneObject = FindWithTag("Zone");
    Zone* zone = zoneObject ? zoneObject->GetComponent<Zone>() : nullptr;
    // While the player fills a zone, the zones line says how far.
    if (zone && zone->isTouch) {
        // Rounded to the nearest whole percent and then held within 0 to 100: a fill of 0.456
        // shows 46, and one of 1.02 shows 100.
        const int percent = std::clamp(static_cast<int>(std::lround(zone->fill * 100)), 0, 100);
        line += Text::Fill(Say(language, "hud.capturing"), "percent", std::to_string(percent));
    }
    return line;
}

// Over means the player died or the win panel's "Active" flag is set, which
// GameModesContoller::Win does on victory.
bool HudReadout::MatchOver() const {
    return (SM && SM->Die) || (GM->WinPanel && GM->WinPanel->GetBool("Active"));
}

void HudReadout::Update() {
    if (!GM) return;
    const int language = Prefs().GetInt("Language");
    const int mode = GM->ChoosedMode;
    if (MatchOver()) {
        // A clock or a "time left" frozen over the result panel reads as a match still running.
        for (eng::GameObject* part : {Clock.get(), ModeLines.get()})
            if (part && part->ActiveSelf()) part->SetActive(false);
    }
    // Each mode's goal is "hud.goal.<mode>".
    if (GoalLabel)
        if (const std::string* goal =
                GameText::Find(Services(), language, "hud.goal." + std::to_string(mode)))
            GoalLabel->SetText(*goal);
    if (ProgressLabel) ProgressLabel->SetText(ProgressText(mode, language));
    if (ClockLabel) ClockLabel->SetText(ClockText(GM->Timer));
    if (SM) {
        // Health below zero shows as 0; the ammunition line has the same floor.
        if (HpLabel) HpLabel->SetText(StatisticManager::CountText(std::max(SM->_hp, 0.0f)));
        if (AmmoLabel) AmmoLabel->SetText(StatisticManager::CountText(std::max(SM->_bullets, 0.0f)));
        // The zombies killed this match, as the result panel counts them.
        if (KillsLabel)
            KillsLabel->SetText(
                GameText::Fill(Say(language, "hud.kills"), "kills", std::to_string(SM->EnemiesPerRound)));
    }
}

ZS_REGISTER_COMPONENT(HudReadout);
