/*
 * Keeps the settings in fields that mirror the profile. `OnCreate` loads them, replaces them with
 * defaults on a first run and draws the first page. After that, each press changes one field,
 * stores it and pushes it to the sounds, pictures or buttons it governs. The presses choose their
 * target by a small index, and an index outside the handled range alters no setting.
 */
#include "SettingsManager.h"

#include "GameObject.h"
#include "PostProccesingBool.h"
#include "Profile.h"
#include "Scene.h"

#include <array>

void SettingsManager::DeclareFields(eng::FieldVisitor& f) {
    f("Page", Page);
    f("Menu", Menu);
    f("PostProccesing", PostProccesing);
    f("Effects", Effects);
    f("Blood", Blood);
    f("FirstSession", FirstSession);
    f("SFX", SFX);
    f("MusicFloat", MusicFloat);
    f("OpacityFloat", OpacityFloat);
    f("Music", Music);
    f("Video", Video);
    f("Control", Control);
    f("Info", Info);
    f.Optional("ChromaticOBJ", ChromaticOBJ);
    f.Optional("VignetteOBJ", VignetteOBJ);
    f.Optional("TestOpacity", TestOpacity);
    f.Optional("ButtonPage1", ButtonPage1);
    f.Optional("ButtonPage2", ButtonPage2);
    f.Optional("ButtonPage3", ButtonPage3);
    f.Optional("ButtonPage4", ButtonPage4);
    f.Optional("StatePostProc", StatePostProc);
    f.Optional("StateEffects", StateEffects);
    f.Optional("StateBlood", StateBlood);
    f.Optional("MusicFill", MusicFill);
    f.Optional("SFXFill", SFXFill);
    f.Optional("ButtonsOpacityFill", ButtonsOpacityFill);
    f.Optional("Button1", Button1);
    f.Optional("Button2", Button2);
    f.Optional("Button3", Button3);
    f.Optional("Button4", Button4);
    f.Optional("Button5", Button5);
    f("Active", Active);
    f("NotActive", NotActive);
    f("StateActive", StateActive);
    f("StateNotActive", StateNotActive);
    f("LittleActive", LittleActive);
    f("LittleNotActive", LittleNotActive);
    f.Optional("MusicSource", MusicSource);
    f.Optional("OtherSource", OtherSource);
    f.Optional("ShotSource", ShotSource);
    f.Optional("PickUpSource", PickUpSource);
    f("color", color);
}

void SettingsManager::DeclareOperations(eng::OperationList<SettingsManager>& ops) {
    ops("Change", &SettingsManager::Change);
    ops("ChangeVideo", &SettingsManager::ChangeVideo);
    ops("ChangeAudio", &SettingsManager::ChangeAudio);
    ops("ChangeController", &SettingsManager::ChangeController);
}

void SettingsManager::OnCreate() {
    // Must come before `ApplyOpacity`, which writes `color` to all five buttons with only its
    // alpha replaced. The first button's red, green and blue therefore become everyone's.
    if (Button1) color = Button1->color;
    Page = 1;
    FirstSession = Prefs().GetInt("FirstSession");
    PostProccesing = Prefs().GetInt("PostProccesing");
    Effects = Prefs().GetInt("Effects");
    Blood = Prefs().GetInt("Blood");
    SFX = Prefs().GetFloat("SFX");
    MusicFloat = Prefs().GetFloat("Music");
    OpacityFloat = Prefs().GetFloat("OpacityButtons");
    ApplyVolumes();
    ApplyOpacity();
    // A stored 0 means the defaults were never written. Storing 1 along with them keeps later
    // starts from overwriting the player's choices.
    if (FirstSession == 0) {
        PostProccesing = Effects = Blood = 1;
        SFX = MusicFloat = OpacityFloat = kDefaultLevel;
        FirstSession = 1;
        Prefs().SetInt("FirstSession", FirstSession);
        Prefs().SetFloat("Music", MusicFloat);
        Prefs().SetInt("Blood", Blood);
        Prefs().SetInt("Effects", Effects);
        Prefs().SetInt("PostProccesing", PostProccesing);
        Prefs().SetFloat("SFX", SFX);
        Prefs().SetFloat("OpacityButtons", OpacityFloat);
        // The first pass used the values as loaded, so the levels just set need a second one.
        ApplyVolumes();
        ApplyOpacity();
    }
    Initialize(Page);
}

// Leaves the music source alone, so `ChangeAudio` can call it for an effects step. Buttons are
// looked up at each call: one created later keeps its own click volume until the next call.
void SettingsManager::ApplyEffectsVolume() {
    for (auto* source : {&OtherSource, &ShotSource, &PickUpSource})
        if (*source) (*source)->SetVolume(SFX);
    // The buttons' clicks are effects too: the effects volume silences them with the rest.
    for (eng::Component* c : scene().ComponentsOf<eng::Button>())
        static_cast<eng::Button*>(c)->clickVolume = SFX;
}

void SettingsManager::ApplyVolumes() {
    if (MusicSource) MusicSource->SetVolume(MusicFloat);
    ApplyEffectsVolume();
    if (MusicFill) MusicFill->SetFillAmount(MusicFloat);
    if (SFXFill) SFXFill->SetFillAmount(SFX);
}

void SettingsManager::ApplyOpacity() {
    color.a = OpacityFloat;
    for (auto* button : {&Button1, &Button2, &Button3, &Button4, &Button5})
        if (*button) (*button)->color = color;
    if (ButtonsOpacityFill) ButtonsOpacityFill->SetFillAmount(OpacityFloat);
}

// A value other than 0 or 1 leaves the picture as it was.
void SettingsManager::ShowSwitch(eng::Ref<eng::Image>& picture, int value) {
    if (!picture) return;
    if (value == 0) picture->sprite = StateNotActive;
    if (value == 1) picture->sprite = StateActive;
}

void SettingsManager::Initialize(int index) {
    ApplyVolumes();
    ShowSwitch(StatePostProc, PostProccesing);
    ShowSwitch(StateEffects, Effects);
    ShowSwitch(StateBlood, Blood);
    // An unknown page still gets the volumes and switches refreshed above, but the tabs and groups
    // stay as they were.
    if (index < 1 || index > 4) return;
    // The opacity sample belongs to page 3, the controls. Where `Menu` is off, its state is not
    // touched at all.
    if (Menu && TestOpacity) TestOpacity->SetActive(index == 3);
    const std::array<eng::Ref<eng::Image>*, 4> tabs = {&ButtonPage1, &ButtonPage2, &ButtonPage3,
                                                       &ButtonPage4};
    for (int page = 1; page <= 4; ++page) {
        // Pages count from 1 and the array from 0: page 3 finds `ButtonPage3` at `tabs[2]`. The
        // order of both arrays must follow the page numbers.
        eng::Ref<eng::Image>& tab = *tabs[page - 1];
        if (!tab) continue;
        const bool selected = page == index;
        if (page == 4)
            tab->sprite = selected ? LittleActive : LittleNotActive;
        else
            tab->sprite = selected ? Active : NotActive;
    }
    const std::array<eng::Refs<eng::GameObject>*, 4> groups = {&Music, &Video, &Control, &Info};
    // The groups are written in page order, so for an object listed in two of them the later one
    // decides: in both `Music` and `Info`, it is shown for page 1 and then hidden again by page 4.
    for (int page = 1; page <= 4; ++page)
        for (auto& object : *groups[page - 1])
            if (object) object->SetActive(page == index);
}

void SettingsManager::Change(int index) {
    Page = index;
    Initialize(index);
}

void SettingsManager::RefreshScreenEffects() {
    for (auto* effect : {&VignetteOBJ, &ChromaticOBJ})
        if (*effect)
            if (auto* bool_ = (*effect)->GetComponent<PostProccesingBool>()) bool_->Refresh();
}

void SettingsManager::ChangeVideo(int index) {
    // Holds references, so a flip writes through to the panel's own field and picture.
    struct Switch {
        int& value;
        const char* key;
        eng::Ref<eng::Image>& picture;
    };
    auto flip = [this](Switch s, bool screenEffects) {
        // Only 0 and 1 can be flipped by `1 - value`; a stored 2 would become -1, so it is left
        // alone.
        if (s.value != 0 && s.value != 1) return;
        s.value = 1 - s.value;
        // Storing comes before the refresh because the effect objects read the profile, not this
        // field. The other way round they would show the previous state.
        Prefs().SetInt(s.key, s.value);
        if (screenEffects) RefreshScreenEffects();
        ShowSwitch(s.picture, s.value);
    };
    if (index == 0) flip({PostProccesing, "PostProccesing", StatePostProc}, true);
    if (index == 1) flip({Effects, "Effects", StateEffects}, false);
    if (index == 2) flip({Blood, "Blood", StateBlood}, false);
}

void SettingsManager::ChangeAudio(int index) {
    // Even indices step down and odd ones up: 0 and 1 for music, 2 and 3 for effects. Music at 0.5
    // with index 0 becomes 0.45. A level between steps can overshoot once: 0.98 goes up to 1.03,
    // and the next press up leaves it there.
    switch (index) {
    case 0:
    case 1:
        MusicFloat = index == 0 ? StepDown(MusicFloat) : StepUp(MusicFloat);
        Prefs().SetFloat("Music", MusicFloat);
        if (MusicSource) MusicSource->SetVolume(MusicFloat);
        if (MusicFill) MusicFill->SetFillAmount(MusicFloat);
        break;
    case 2:
    case 3:
        SFX = index == 2 ? StepDown(SFX) : StepUp(SFX);
        Prefs().SetFloat("SFX", SFX);
        ApplyEffectsVolume();
        if (SFXFill) SFXFill->SetFillAmount(SFX);
        break;
    default:
        break;
    }
}

void SettingsManager::ChangeController(int index) {
    // Returning here keeps an unknown index from being taken as a step up by the choice below.
    if (index != 0 && index != 1) return;
    OpacityFloat = index == 0 ? StepDown(OpacityFloat) : StepUp(OpacityFloat);
    Prefs().SetFloat("OpacityButtons", OpacityFloat);
    ApplyOpacity();
}

ZS_REGISTER_COMPONENT(SettingsManager);
