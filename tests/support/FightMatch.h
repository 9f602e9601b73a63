#pragma once
// The waves match of the real game scene with its first wave cleared away, for the tests of what
// the HUD shows of the fight: each test brings the zombies it needs, where it needs them.
#include "EnemieController.h"
#include "GameObject.h"
#include "SceneLoader.h"
#include "StatisticManager.h"
#include "TestWorld.h"
#include "ThreatMarkers.h"
#include "Ui.h"

#include <algorithm>
#include <string>
#include <vector>

namespace test {

// On the village, where nothing else spawns for a minute; `clearWave` false keeps the first wave.
struct FightMatch {
    explicit FightMatch(uint64_t seed = 5, bool clearWave = true) : w(seed) {
        w.Prefs().SetInt("FirstSession", 1);
        w.Prefs().SetInt("Mode", 0);
        w.Prefs().SetInt("Map", 1);
        std::string error;
        w.scene = eng::LoadSceneFile(std::string(ZS_DATA_DIR) + "/Scenes/scene1.json", w.services, error);
        EXPECT_TRUE(w.scene) << error;
        if (!w.scene) return;
        w.scene->RunCreation();
        w.Frame();
        if (clearWave) {
            for (eng::GameObject* z : w.scene->FindAllWithTag("Enemie")) w.scene->Destroy(z);
            w.Frames(60); // and the view has settled on the player
        }
    }
    StatisticManager& Vitals() const { return *w.Get<StatisticManager>("Main Camera"); }
    eng::Vec2 ViewCenter() const { return w.Find("Main Camera")->Position().xy(); }
    eng::Vec2 PlayerAt() const { return w.Find("Player")->Position().xy(); }
    eng::Camera& View() const { return *w.Get<eng::Camera>("Main Camera"); }

    // A zombie of that template, standing where it is put.
    eng::GameObject* Spawn(const char* templ, eng::Vec2 at) {
        eng::GameObject* z = w.scene->Instantiate(w.scene->FindTemplate(templ), {at.x, at.y, 0}, 0);
        if (auto* melee = z->GetComponent<EnemieController>()) melee->_maxSpeed = melee->_speed = 0;
        return z;
    }
    // The same, `offset` from the middle of the view.
    eng::GameObject* SpawnInView(const char* templ, eng::Vec2 offset) {
        return Spawn(templ, ViewCenter() + offset);
    }

    struct Arrow {
        eng::Vec2 middle; // canvas units from the bottom-left corner of the arrows' frame
        float rotation, size;
        eng::Color color;
    };
    std::vector<Arrow> Arrows() const {
        std::vector<Arrow> shown;
        const auto* markers = w.Get<ThreatMarkers>("ThreatMarkers"); // a test may take it out
        const eng::Vec2 frame = markers ? markers->Frame() : eng::Vec2{};
        for (int i = 1; i <= 8; ++i) {
            eng::GameObject* o = w.Find("Threat" + std::to_string(i));
            if (!o || !o->ActiveSelf()) continue;
            auto* r = o->GetComponent<eng::RectTransform>();
            auto* image = o->GetComponent<eng::Image>();
            const eng::Vec2 middle{r->anchorMin.x * frame.x + r->anchoredPosition.x,
                                   r->anchorMin.y * frame.y + r->anchoredPosition.y};
            shown.push_back({middle, image->rotation, r->sizeDelta.x, image->color});
        }
        return shown;
    }
    // How far in from the frame's edges the arrows' middles lie.
    float RingInset() const {
        const ThreatMarkers& m = Markers();
        return 0.5f * m.Reach * std::max({m.BossSize, m.ShooterSize, m.MeleeSize});
    }
    ThreatMarkers& Markers() const { return *w.Get<ThreatMarkers>("ThreatMarkers"); }

    mutable test::TestWorld w;
};

} // namespace test
