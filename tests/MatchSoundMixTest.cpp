// How the game's sounds add up in a match: the synthesiser's renderings of the game's own
// definitions, mixed at the game's default volumes and with its own timings.
#include "synth/Definition.h"
#include "synth/Dsp.h"
#include "synth/Loudness.h"
#include "synth/Render.h"

#include "SettingsManager.h"
#include "StatisticManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zs::synth;

namespace {

const fs::path kDefinitions = fs::path(ZS_TEST_FIXTURES) / "../../Assets/Audio";

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The busiest moments of a match, mixed as the game plays them at the default half volumes over the
// match music's loudest sample: the mixer adds its channels, so they must fit under full scale.
TEST(GameSounds, TheBusiestMomentsOfAMatchFitUnderFullScale) {
    auto effect = [](const std::string& name) {
        return render(parseDefinition(readText(kDefinitions / (name + ".json")), name)).samples;
    };
    const double music =
        measure(render(parseDefinition(readText(kDefinitions / "music_game.json"), "music_game"))).peak;
    struct Start {
        const char* clip;
        double at;
    };
    struct Moment {
        const char* what;
        std::vector<Start> starts;
    };
    const std::vector<Moment> moments = {
        // The last bite: the heavy-hurt cry, the death cry, then the defeat jingle once the cry is over.
        {"defeat",
         {{"player_hurt_heavy", 0}, {"player_death", 0}, {"defeat", StatisticManager::kLoseJingleDelay}}},
        // The last zone sounds the victory alone.
        {"victory", {{"victory", 0}, {"shot_pistol_1", 0.05}}},
        // Two groans (the most that sound at once) under the player's shot, its hit and a zombie's fall.
        {"fight",
         {{"zombie_groan_1", 0},
          {"zombie_groan_2", 0.2},
          {"shot_pistol_1", 0.3},
          {"zombie_hit", 0.3},
          {"zombie_death", 0.3}}},
    };
    const double volume = SettingsManager::kDefaultLevel;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        std::vector<double> mix;
        for (const Start& s : m.starts) {
            const std::vector<float> samples = effect(s.clip);
            const auto offset = static_cast<std::size_t>(s.at * kSampleRate);
            if (mix.size() < offset + samples.size()) mix.resize(offset + samples.size());
            for (std::size_t i = 0; i < samples.size(); ++i) mix[offset + i] += volume * samples[i];
        }
        double peak = 0;
        for (double x : mix) peak = std::max(peak, std::abs(x));
        EXPECT_LT(peak + volume * music, 1.0);
    }
}
