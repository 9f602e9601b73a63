#pragma once
#include "Audio.h"
#include "Registry.h"
#include "Ui.h"

// The four-page settings panel (audio, video, controls, info). It writes the
// first-run defaults, steps the volumes and the control buttons' opacity by
// 0.05, flips the three video switches, stores everything at once and
// applies it to its scene.
class SettingsManager : public eng::Behaviour<SettingsManager> {
  public:
    int Page = 1;
    bool Menu = false;
    int PostProccesing = 0;
    int Effects = 0;
    int Blood = 0;
    int FirstSession = 0;
    float SFX = 0;
    float MusicFloat = 0;
    float OpacityFloat = 0;
    eng::Refs<eng::GameObject> Music, Video, Control, Info;
    eng::Ref<eng::GameObject> ChromaticOBJ, VignetteOBJ, TestOpacity;
    eng::Ref<eng::Image> ButtonPage1, ButtonPage2, ButtonPage3, ButtonPage4;
    eng::Ref<eng::Image> StatePostProc, StateEffects, StateBlood;
    eng::Ref<eng::Image> MusicFill, SFXFill, ButtonsOpacityFill;
    eng::Ref<eng::Image> Button1, Button2, Button3, Button4, Button5;
    eng::Sprite Active, NotActive, StateActive, StateNotActive, LittleActive, LittleNotActive;
    eng::Ref<eng::AudioSource> MusicSource, OtherSource, ShotSource, PickUpSource;
    eng::Color color;

    static constexpr float kStep = 0.05f;
    static constexpr float kDefaultLevel = 0.5f;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<SettingsManager>& ops);

    void OnCreate() override;

    void Change(int index);
    void ChangeVideo(int index);
    void ChangeAudio(int index);
    void ChangeController(int index);

    // One press on a level: down only while above 0, up only while below 1, unclamped.
    static float StepDown(float level) { return level > 0 ? level - kStep : level; }
    static float StepUp(float level) { return level < 1 ? level + kStep : level; }

  private:
    void Initialize(int index);
    void ApplyVolumes();
    void ApplyEffectsVolume();
    void ApplyOpacity();
    void ShowSwitch(eng::Ref<eng::Image>& picture, int value);
    void RefreshScreenEffects();
};
