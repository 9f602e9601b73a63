#pragma once
#include "Registry.h"
#include "Ui.h"

#include <string>
#include <vector>

class GameModesContoller;
class StatisticManager;

// Puts numbers on the match HUD so a player sees at a glance what the mode asks and how far along
// they are: the goal of the mode, the time left on the clock bar, health and ammunition on their
// bars, the kills so far, and in the race and capture modes a progress line where the waves mode shows its
// wave. Every text comes from scene data, two per line (Russian, English); "{name}" marks a number. A
// language we have no texts for (a damaged profile) reads the Russian ones, as the scene's own
// labels do. Once the match is lost or won, the clock and the mode's lines under it go.
class HudReadout : public eng::Behaviour<HudReadout> {
  public:
    eng::Ref<GameModesContoller> GM;
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::Text> GoalLabel, ProgressLabel, ClockLabel, HpLabel, AmmoLabel, KillsLabel;
    eng::Ref<eng::GameObject> Clock, ModeLines;
    // By mode (waves, race, capture), then language.
    std::vector<std::string> Goals;
    std::vector<std::string> TimeLeft;  // {time}
    std::vector<std::string> Zones;     // {taken}, {needed}
    std::vector<std::string> Capturing; // {percent}, added to the zones line while the player fills a zone
    std::vector<std::string> Kills; // {kills}: the zombies killed this match, as the result panel counts them

    void DeclareFields(eng::FieldVisitor& f) override;
    void Update() override;

    // "4:05" for 245 seconds; never negative.
    static std::string ClockText(int seconds);
    // `pattern` with every "{name}" replaced by `value`.
    static std::string Fill(std::string pattern, const std::string& name, const std::string& value);

  private:
    bool MatchOver() const;
    // The language's column of a two-language list (Russian for a language we have no texts for),
    // or null when the list has none.
    const std::string* Pick(const std::vector<std::string>& texts, int row, int language) const;
    std::string ProgressText(int mode, int language) const;
};
