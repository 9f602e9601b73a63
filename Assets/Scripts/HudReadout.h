#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>

class GameModesContoller;
class StatisticManager;

// Puts numbers on the match HUD so a player sees at a glance what the mode asks and how far along
// they are: the goal of the mode, the time left on the clock bar, health and ammunition on their
// bars, the kills so far, and in the race and capture modes a progress line where the waves mode shows its
// wave. The texts are the language tables' "hud.*"; "{name}" in them marks a number. Once the match is
// lost or won, the clock and the mode's lines under it go.
class HudReadout : public eng::Behaviour<HudReadout> {
  public:
    eng::Ref<GameModesContoller> GM;
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::Text> GoalLabel, ProgressLabel, ClockLabel, HpLabel, AmmoLabel, KillsLabel;
    eng::Ref<eng::GameObject> Clock, ModeLines;

    void DeclareFields(eng::FieldVisitor& f) override;
    void Update() override;

    // "4:05" for 245 seconds; never negative.
    static std::string ClockText(int seconds);

  private:
    bool MatchOver() const;
    const std::string& Say(int language, const std::string& key) const;
    std::string ProgressText(int mode, int language) const;
};
