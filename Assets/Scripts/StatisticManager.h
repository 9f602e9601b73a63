#pragma once
#include "Animator.h"
#include "Audio.h"
#include "Graphics.h"
#include "Physics.h"
#include "Registry.h"
#include "Ui.h"

#include <string>

class AdsManager;
class CameraShake;
class GunManager;
class PlayerController;
class PlayerRotation;

// The player's vital numbers in a match: health, ammunition, special charges,
// coins and the per-match counters. Every damage, ammunition use and pickup
// goes through here; it draws the vitals HUD and fills in the result panels.
// `Die` and `Paused` are the match-wide flags that everyone else polls.
class StatisticManager : public eng::Behaviour<StatisticManager> {
  public:
    float _hp = 0;
    float _bullets = 0;
    float _max_HP = 0;
    float _max_Bullets = 0;
    float _grenades = 0;
    float _barrels = 0;
    int Coins = 0;
    int ChoosedCharacter = 0;
    int Language = 0;
    int CoinsPerRound = 0;
    int EnemiesPerRound = 0;
    bool Die = false;
    bool Paused = false;
    bool Won = false; // the match was won: like a defeat, it keeps the match paused for good

    eng::Ref<eng::Image> Fill_Area_HP, Fill_Area_Bullets;
    eng::Ref<eng::Image> PlayerStatementIcon;
    eng::Ref<eng::Text> SpecialBulletCounter;
    eng::Ref<eng::Text> LoseCoin, WinCoin, LoseEnemies, WinEnemies;
    eng::Ref<eng::Animator> _globalLight, _effectLowHP, _canvas, _settingsPanel, _losePanel;
    eng::Ref<eng::SpriteRenderer> SR;
    eng::Ref<PlayerController> PC;
    eng::Ref<PlayerRotation> PR;
    eng::Ref<GunManager> GM;
    eng::Ref<CameraShake> CS;
    eng::Ref<AdsManager> AM; // the scene's ad glue: a won match asks it for the interstitial
    eng::Ref<eng::CircleCollider> PlayerCollider;
    eng::Sprite Died_Sprite01, Died_Sprite02, PlayerStateGood, PlayerStateMiddle, PlayerStateBad;
    eng::Sprite Died_Sprite_Soldier01, Died_Sprite_Soldier02, SoldierStateGood, SoldierStateMiddle,
        SoldierStateBad;
    eng::Sprite Died_Sprite_Builder01, Died_Sprite_Builder02, BuilderStateGood, BuilderStateMiddle,
        BuilderStateBad;
    eng::Ref<eng::GameObject> EffectLowHP;
    eng::Ref<eng::GameObject> JoystickMove, JoystickRotate, ButtonChangeGun, Timer, TimerBar, Weapons;
    eng::AudioClip DeadSFX, PlayerDamageSFX, PlayerSeriouslyDamageSFX;
    eng::AudioClip WinSFX, LoseSFX; // the victory and defeat jingles
    eng::Ref<eng::AudioSource> SFX_Source;
    eng::Ref<eng::PostProcessVolume> PostProcessing_Vignette, PostProcessing_ChromaticObberation;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<StatisticManager>& ops);

    void OnCreate() override;
    void FixedUpdate() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    void TakeDamage(int index);
    void BulletsUse();
    void GrenadeUse();
    void BarrelUse();
    void ItemCollected(int index);
    void SettingsPanel(int index);
    void Win();

    // The number in counters and result lines: straight after the colon, with
    // no fractional part when it is whole ("Grenades:3", "Grenades:2.5").
    static std::string CountText(float value);

    // Won or lost: nothing in the match goes on, whatever the settings panel does.
    bool MatchOver() const { return Die || Won; }

    // Speed boost: walking speed while it lasts, after it, and how long it lasts.
    static constexpr float kBoostSpeed = 10, kWalkSpeed = 6, kBoostTime = 4;
    // The defeat jingle waits for the death cry to fall silent: the two at once would be too loud.
    static constexpr float kLoseJingleDelay = 1.3f;

  private:
    void ShowControls(bool shown);
    // Health has just reached zero.
    void Defeat();
    void SpeedUp();
    void SpeedUpOff();
    void WriteSpecialCounter();
    void WriteResults(eng::Ref<eng::Text>& coinsLine, eng::Ref<eng::Text>& enemiesLine);
    enum HealthState { kGood, kMiddle, kBad };
    void SetStateIcon(HealthState state);
    void PlaySfx(const eng::AudioClip& clip);
    void PlayJingle(const eng::AudioClip& clip);
    void LoseJingle();
};
