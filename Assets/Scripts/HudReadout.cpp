#include "HudReadout.h"

#include "GameModesContoller.h"
#include "GameObject.h"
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
    f("Goals", Goals);
    f("TimeLeft", TimeLeft);
    f("Zones", Zones);
    f("Capturing", Capturing);
    f("Kills", Kills);
}

std::string HudReadout::ClockText(int seconds) {
    seconds = std::max(seconds, 0);
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::string HudReadout::Fill(std::string pattern, const std::string& name, const std::string& value) {
    const std::string token = "{" + name + "}";
    for (size_t at = pattern.find(token); at != std::string::npos;
         at = pattern.find(token, at + value.size()))
        pattern.replace(at, token.size(), value);
    return pattern;
}

const std::string* HudReadout::Pick(const std::vector<std::string>& texts, int row, int language) const {
    const size_t at = static_cast<size_t>(row) * 2 + (language == 1 ? 1 : 0);
    return at < texts.size() ? &texts[at] : nullptr;
}

std::string HudReadout::ProgressText(int mode, int language) const {
    if (mode == 1) {
        const std::string* left = Pick(TimeLeft, 0, language);
        return left ? Fill(*left, "time", ClockText(GM->Timer)) : "";
    }
    if (mode != 2) return ""; // the waves mode has its own wave counter
    const std::string* zones = Pick(Zones, 0, language);
    if (!zones) return "";
    const int taken = std::min(GM->ZoneCounter, GameModesContoller::kZonesToWin);
    std::string line = Fill(Fill(*zones, "taken", std::to_string(taken)), "needed",
                            std::to_string(GameModesContoller::kZonesToWin));
    eng::GameObject* zoneObject = FindWithTag("Zone");
    Zone* zone = zoneObject ? zoneObject->GetComponent<Zone>() : nullptr;
    const std::string* capturing = Pick(Capturing, 0, language);
    if (zone && zone->isTouch && capturing) {
        const int percent = std::clamp(static_cast<int>(std::lround(zone->fill * 100)), 0, 100);
        line += Fill(*capturing, "percent", std::to_string(percent));
    }
    return line;
}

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
    if (GoalLabel)
        if (const std::string* goal = Pick(Goals, mode, language)) GoalLabel->SetText(*goal);
    if (ProgressLabel) ProgressLabel->SetText(ProgressText(mode, language));
    if (ClockLabel) ClockLabel->SetText(ClockText(GM->Timer));
    if (SM) {
        if (HpLabel) HpLabel->SetText(StatisticManager::CountText(std::max(SM->_hp, 0.0f)));
        if (AmmoLabel) AmmoLabel->SetText(StatisticManager::CountText(std::max(SM->_bullets, 0.0f)));
        if (KillsLabel)
            if (const std::string* kills = Pick(Kills, 0, language))
                KillsLabel->SetText(Fill(*kills, "kills", std::to_string(SM->EnemiesPerRound)));
    }
}

ZS_REGISTER_COMPONENT(HudReadout);
