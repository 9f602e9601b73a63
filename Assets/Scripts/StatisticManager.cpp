#include "StatisticManager.h"

#include "AdService.h"
#include "AdsManager.h"
#include "CameraShake.h"
#include "GameObject.h"
#include "GameText.h"
#include "GunManager.h"
#include "PlayerController.h"
#include "PlayerRotation.h"
#include "Profile.h"
#include "Random.h"
#include "Scene.h"
#include "Services.h"
#include "VectorMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr float kBadHealth = 40;
constexpr float kGoodHealth = 80;
constexpr int kCorpseSortingOrder = 1;
constexpr eng::Color kCorpseGrey{130 / 255.0f, 130 / 255.0f, 130 / 255.0f, 1};

struct CharacterStart {
    float health;
    float ammunition;
};
constexpr CharacterStart kStarts[] = {{100, 250}, {150, 350}, {200, 250}};

} // namespace

void StatisticManager::DeclareFields(eng::FieldVisitor& f) {
    f("_hp", _hp);
    f("_bullets", _bullets);
    f("_max_HP", _max_HP);
    f("_max_Bullets", _max_Bullets);
    f("_grenades", _grenades);
    f("_barrels", _barrels);
    f("Coins", Coins);
    f("ChoosedCharacter", ChoosedCharacter);
    f.LookOnly("Language", Language);
    f("CoinsPerRound", CoinsPerRound);
    f("EnemiesPerRound", EnemiesPerRound);
    f("Die", Die);
    f("Paused", Paused);
    f("Won", Won);
    f.Optional("Fill_Area_HP", Fill_Area_HP);
    f.Optional("Fill_Area_Bullets", Fill_Area_Bullets);
    f.Optional("PlayerStatementIcon", PlayerStatementIcon);
    f.Optional("SpecialBulletCounter", SpecialBulletCounter);
    f.Optional("LoseCoin", LoseCoin);
    f.Optional("WinCoin", WinCoin);
    f.Optional("LoseEnemies", LoseEnemies);
    f.Optional("WinEnemies", WinEnemies);
    f.Optional("_globalLight", _globalLight);
    f.Optional("_effectLowHP", _effectLowHP);
    f.Optional("_canvas", _canvas);
    f.Optional("_settingsPanel", _settingsPanel);
    f.Optional("_losePanel", _losePanel);
    f.Optional("SR", SR);
    f.Optional("PC", PC);
    f.Optional("PR", PR);
    f.Optional("GM", GM);
    f.Optional("CS", CS);
    f.Optional("AM", AM);
    f.Optional("PlayerCollider", PlayerCollider);
    f("Died_Sprite01", Died_Sprite01);
    f("Died_Sprite02", Died_Sprite02);
    f("PlayerStateGood", PlayerStateGood);
    f("PlayerStateMiddle", PlayerStateMiddle);
    f("PlayerStateBad", PlayerStateBad);
    f("Died_Sprite_Soldier01", Died_Sprite_Soldier01);
    f("Died_Sprite_Soldier02", Died_Sprite_Soldier02);
    f("SoldierStateGood", SoldierStateGood);
    f("SoldierStateMiddle", SoldierStateMiddle);
    f("SoldierStateBad", SoldierStateBad);
    f("Died_Sprite_Builder01", Died_Sprite_Builder01);
    f("Died_Sprite_Builder02", Died_Sprite_Builder02);
    f("BuilderStateGood", BuilderStateGood);
    f("BuilderStateMiddle", BuilderStateMiddle);
    f("BuilderStateBad", BuilderStateBad);
    f.Optional("EffectLowHP", EffectLowHP);
    f.Optional("JoystickMove", JoystickMove);
    f.Optional("JoystickRotate", JoystickRotate);
    f.Optional("ButtonChangeGun", ButtonChangeGun);
    f.Optional("Timer", Timer);
    f.Optional("TimerBar", TimerBar);
    f.Optional("Weapons", Weapons);
    f("DeadSFX", DeadSFX);
    f("PlayerDamageSFX", PlayerDamageSFX);
    f("PlayerSeriouslyDamageSFX", PlayerSeriouslyDamageSFX);
    f("WinSFX", WinSFX);
    f("LoseSFX", LoseSFX);
    f.Optional("SFX_Source", SFX_Source);
    f.Optional("PostProcessing_Vignette", PostProcessing_Vignette);
    f.Optional("PostProcessing_ChromaticObberation", PostProcessing_ChromaticObberation);
}

void StatisticManager::DeclareOperations(eng::OperationList<StatisticManager>& ops) {
    ops("TakeDamage", &StatisticManager::TakeDamage);
    ops("BulletsUse", &StatisticManager::BulletsUse);
    ops("GrenadeUse", &StatisticManager::GrenadeUse);
    ops("BarrelUse", &StatisticManager::BarrelUse);
    ops("ItemCollected", &StatisticManager::ItemCollected);
    ops("SettingsPanel", &StatisticManager::SettingsPanel);
    ops("Win", &StatisticManager::Win);
}

std::string StatisticManager::CountText(float value) {
    if (std::trunc(value) == value && std::fabs(value) < 1e15f)
        return std::to_string(static_cast<long long>(value));
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void StatisticManager::OnCreate() {
    Language = Prefs().GetInt("Language");
    ChoosedCharacter = Prefs().GetInt("Character");
    Coins = Prefs().GetInt("Coins");

    if (ChoosedCharacter < 0 || ChoosedCharacter > 2) return;
    const CharacterStart& start = kStarts[ChoosedCharacter];
    _hp = _max_HP = start.health;
    _bullets = _max_Bullets = start.ammunition;
    SetStateIcon(kGood);
    if (ChoosedCharacter == 0) {
        if (SpecialBulletCounter) SpecialBulletCounter->gameObject().SetActive(false);
    } else {
        WriteSpecialCounter();
    }
}

void StatisticManager::FixedUpdate() {
    // A paused match stands still: nothing flies on, is pushed or touches until it resumes.
    scene().System<eng::PhysicsWorld>().SetHeld(Paused);
    Language = Prefs().GetInt("Language");
    WriteSpecialCounter();
}

void StatisticManager::Update() {
    // An advert over a match in play takes the player away as another window does: they come
    // back to the settings panel over a paused match.
    const auto* ads = Services().Find<const eng::AdService>();
    if (ads && ads->FullScreenAdShown() && !Paused) SettingsPanel(0);
    // The match's clock stands still with the match, from the next frame on: its waits, shakes
    // and animations go on where they stood when it resumes. A won or lost match keeps it going,
    // so that what the last moment started (a shake, a fall, a flash) plays out behind the result
    // (and the victory's advert: how long that stays up changes nothing of the match); the match
    // itself stands still all the same (see MatchOver).
    scene().HoldPlayClock(Paused && !MatchOver());
    if (Fill_Area_HP && _max_HP > 0) Fill_Area_HP->SetFillAmount(_hp / _max_HP);
    if (Fill_Area_Bullets && _max_Bullets > 0) Fill_Area_Bullets->SetFillAmount(_bullets / _max_Bullets);
}

void StatisticManager::WriteSpecialCounter() {
    if (!SpecialBulletCounter) return;
    const char* label = nullptr;
    float count = 0;
    if (ChoosedCharacter == 1) {
        label = "hud.grenades";
        count = _grenades;
    } else if (ChoosedCharacter == 2) {
        label = "hud.barrels";
        count = _barrels;
    }
    if (label)
        SpecialBulletCounter->SetText(
            GameText::Fill(GameText::Say(Services(), Language, label), "count", CountText(count)));
}

void StatisticManager::SetStateIcon(HealthState state) {
    if (!PlayerStatementIcon || ChoosedCharacter < 0 || ChoosedCharacter > 2) return;
    const eng::Sprite* table[3][3] = {
        {&PlayerStateGood, &PlayerStateMiddle, &PlayerStateBad},
        {&SoldierStateGood, &SoldierStateMiddle, &SoldierStateBad},
        {&BuilderStateGood, &BuilderStateMiddle, &BuilderStateBad},
    };
    PlayerStatementIcon->sprite = *table[ChoosedCharacter][state];
}

void StatisticManager::PlaySfx(const eng::AudioClip& clip) {
    if (!SFX_Source) return;
    SFX_Source->SetClip(clip);
    SFX_Source->Play();
}

// A jingle is scene data that a scene may leave out; then nothing plays at all.
void StatisticManager::PlayJingle(const eng::AudioClip& clip) {
    if (!clip.Empty()) PlaySfx(clip);
}

void StatisticManager::LoseJingle() {
    PlayJingle(LoseSFX);
}

void StatisticManager::TakeDamage(int index) {
    // Nothing hurts in a paused match: not with the settings open, not after the
    // victory (a zombie still touching the winner would open the defeat over it).
    if (!(_hp > 0) || Paused) return;
    _hp -= static_cast<float>(index);

    if (_hp < kBadHealth) {
        if (PostProcessing_Vignette) PostProcessing_Vignette->weight = 1;
        SetStateIcon(kBad);
        if (EffectLowHP) EffectLowHP->SetActive(true);
        if (CS) CS->TriggerShake(0.2f, 0.2f);
        PlaySfx(PlayerSeriouslyDamageSFX);
    }
    if (_hp > kBadHealth) {
        if (PostProcessing_Vignette) PostProcessing_Vignette->weight = 0;
        if (EffectLowHP) EffectLowHP->SetActive(false);
        PlaySfx(PlayerDamageSFX);
    }
    if (_hp <= 0) Defeat();
    if (_hp > kBadHealth && _hp < kGoodHealth) SetStateIcon(kMiddle);
}

void StatisticManager::Defeat() {
    Language = Prefs().GetInt("Language");
    WriteResults(LoseCoin, LoseEnemies);
    if (_losePanel) _losePanel->SetBool("Active", true);
    Die = true;
    Paused = true;
    PlaySfx(DeadSFX);
    if (!LoseSFX.Empty())
        Invoke("LoseJingle", &StatisticManager::LoseJingle, kLoseJingleDelay, eng::Clock::Interface);
    if (PC) PC->Died();
    if (GM) GM->Died = true;
    if (PR) PR->Died = true;
    for (auto* control : {&JoystickMove, &JoystickRotate, &ButtonChangeGun, &Timer, &TimerBar, &Weapons})
        if (*control) (*control)->SetActive(false);
    if (_globalLight) _globalLight->SetBool("Active", true);
    if (_effectLowHP) _effectLowHP->SetBool("Active", true);
    if (_canvas) _canvas->SetBool("IsDead", true);
    if (SR) SR->sortingOrder = kCorpseSortingOrder;
    // Without its collider nothing can touch the body any more: bites and zone filling end.
    if (PlayerCollider) scene().RemoveComponent(PlayerCollider.get());

    int r = PresentationRand().Range(0, 2);
    if (!SR) return;
    SR->color = kCorpseGrey;
    const eng::Sprite* corpses[3][2] = {
        {&Died_Sprite01, &Died_Sprite02},
        {&Died_Sprite_Soldier01, &Died_Sprite_Soldier02},
        {&Died_Sprite_Builder01, &Died_Sprite_Builder02},
    };
    if (ChoosedCharacter >= 0 && ChoosedCharacter <= 2) SR->sprite = *corpses[ChoosedCharacter][r];
}

void StatisticManager::SpeedUp() {
    if (PC) PC->_Speed = kBoostSpeed;
    if (CS) CS->TriggerShake(0.1f, 0.1f);
    if (PostProcessing_ChromaticObberation) PostProcessing_ChromaticObberation->weight = 1;
    Invoke("SpeedUpOff", &StatisticManager::SpeedUpOff, kBoostTime);
}

void StatisticManager::SpeedUpOff() {
    // A corpse does not walk: a boost that runs out after the defeat leaves the speed at 0.
    if (PC && !Die) PC->_Speed = kWalkSpeed;
    if (PostProcessing_ChromaticObberation) PostProcessing_ChromaticObberation->weight = 0;
}

void StatisticManager::BulletsUse() {
    if (_bullets > 0) _bullets -= 1;
}

void StatisticManager::GrenadeUse() {
    if (_grenades > 0) _grenades -= 1;
}

void StatisticManager::BarrelUse() {
    if (_barrels > 0) _barrels -= 1;
}

void StatisticManager::ItemCollected(int index) {
    switch (index) {
    case 1:
        _bullets = std::min(_bullets + 10, _max_Bullets);
        break;
    case 2:
        _bullets = std::min(_bullets + 20, _max_Bullets);
        break;
    case 3:
        // Start from the stored balance, not a copy taken at the start of the
        // match: a rewarded ad may have added coins since.
        Coins = eng::SaturatingAdd(Prefs().GetInt("Coins"), 1);
        CoinsPerRound = eng::SaturatingAdd(CoinsPerRound, 1);
        Prefs().SetInt("Coins", Coins);
        break;
    case 4:
        SpeedUp();
        break;
    case 5:
        _hp = std::min(_hp + 10, _max_HP);
        break;
    case 6:
        _hp = std::min(_hp + 20, _max_HP);
        break;
    default:
        break;
    }
}

void StatisticManager::SettingsPanel(int index) {
    if (index == 0) {
        if (_settingsPanel) _settingsPanel->SetBool("Active", true);
        Paused = true;
        ShowControls(false);
    } else if (index == 1) {
        if (_settingsPanel) _settingsPanel->SetBool("Active", false);
        // Closing the panel over a result goes back to the result, not into the match,
        // and the result panel keeps the screen without the sticks over it.
        Paused = MatchOver();
        if (!MatchOver()) ShowControls(true);
    }
}

// The sticks and the weapon button go with the settings panel and the match's end, and come back
// with the settings' close while the match is played.
void StatisticManager::ShowControls(bool shown) {
    for (auto* control : {&JoystickMove, &JoystickRotate, &ButtonChangeGun}) {
        if (!*control) continue;
        if (!shown)
            if (auto* stick = (*control)->GetComponent<eng::Joystick>()) stick->Release();
        (*control)->SetActive(shown);
    }
}

// A player called away (another window, the home screen) comes back to the
// settings panel over a paused match, and resumes when they choose to.
void StatisticManager::OnApplicationPause(bool paused) {
    if (paused && !Paused) SettingsPanel(0);
}

void StatisticManager::WriteResults(eng::Ref<eng::Text>& coinsLine, eng::Ref<eng::Text>& enemiesLine) {
    if (coinsLine)
        coinsLine->SetText(GameText::Fill(GameText::Say(Services(), Language, "result.coins"), "coins",
                                          std::to_string(CoinsPerRound)));
    if (enemiesLine)
        enemiesLine->SetText(GameText::Fill(GameText::Say(Services(), Language, "result.enemies"), "enemies",
                                            std::to_string(EnemiesPerRound)));
}

void StatisticManager::Win() {
    // One outcome per match: a defeat or an earlier victory stands.
    if (MatchOver()) return;
    Won = true;
    // The victory advert is only asked for: the match ends at once, whether one is ready or not.
    if (AM) AM->ShowInterstitial();
    Paused = true;
    // The result panel's buttons are the way on now, as after a defeat; the weapon bar goes too.
    ShowControls(false);
    if (Weapons) Weapons->SetActive(false);
    WriteResults(WinCoin, WinEnemies);
    PlayJingle(WinSFX);
}

ZS_REGISTER_COMPONENT(StatisticManager);
