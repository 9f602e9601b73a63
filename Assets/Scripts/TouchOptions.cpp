/*
 * Turns button presses into profile changes and redraws the panel from the profile. ChangeTouch
 * stores a single value and calls Show, which reads all the settings back, so the panel shows what
 * was stored and not what was pressed. Show also keeps that snapshot in shown_ and shownLanguage_;
 * Update compares it with the profile on each frame, which brings in changes made elsewhere.
 */
#include "TouchOptions.h"

#include "GameText.h"
#include "Profile.h"

#include <algorithm>

void TouchOptions::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("FloatingState", FloatingState);
    f.Optional("SwapState", SwapState);
    f.Optional("VibrationState", VibrationState);
    f.Optional("SizeValue", SizeValue);
    f.Optional("AssistValue", AssistValue);
    f.Optional("FloatingLabel", FloatingLabel);
    f.Optional("SwapLabel", SwapLabel);
    f.Optional("SizeLabel", SizeLabel);
    f.Optional("VibrationLabel", VibrationLabel);
    f.Optional("AssistLabel", AssistLabel);
    f("StateActive", StateActive);
    f("StateNotActive", StateNotActive);
    f.LookOnly("Language", Language);
}

void TouchOptions::DeclareOperations(eng::OperationList<TouchOptions>& ops) {
    ops("ChangeTouch", &TouchOptions::ChangeTouch);
}

void TouchOptions::OnCreate() {
    Show();
}

void TouchOptions::Update() {
    // The comparison covers every field of TouchSettings, so a difference in any one of them
    // redraws the whole panel.
    if (TouchSettings::Read(Prefs()) != shown_ || Prefs().GetInt("Language") != shownLanguage_) Show();
}

void TouchOptions::ChangeTouch(int index) {
    // Steps start from the checked value, not the raw one: a stored size of 7 reads as 0, so the
    // button for larger sticks then stores 1.
    TouchSettings t = TouchSettings::Read(Prefs());
    eng::Profile& prefs = Prefs();
    switch (index) {
    case 0:
        prefs.SetInt(TouchSettings::kFloatingKey, t.floating ? 0 : 1);
        break;
    case 1:
        prefs.SetInt(TouchSettings::kSwapKey, t.swapped ? 0 : 1);
        break;
    case 2:
        // At the end of the range nothing is written, so a stored size or assist level does not
        // leave its limits.
        if (t.size > TouchSettings::kSmallest) prefs.SetInt(TouchSettings::kSizeKey, t.size - 1);
        break;
    case 3:
        if (t.size < TouchSettings::kLargest) prefs.SetInt(TouchSettings::kSizeKey, t.size + 1);
        break;
    case 4:
        // The key means "off", so the value is inverted: with vibration on, this stores 1, which
        // Read turns into false.
        prefs.SetInt(TouchSettings::kVibrationOffKey, t.vibration ? 1 : 0);
        break;
    case 5:
        if (t.assist > TouchSettings::kAssistNever) prefs.SetInt(TouchSettings::kAimAssistKey, t.assist - 1);
        break;
    case 6:
        if (t.assist < TouchSettings::kAssistAlways) prefs.SetInt(TouchSettings::kAimAssistKey, t.assist + 1);
        break;
    default:
        return;
    }
    Show();
}

void TouchOptions::ShowSwitch(eng::Ref<eng::Image>& picture, bool on) {
    if (picture) picture->sprite = on ? StateActive : StateNotActive;
}

void TouchOptions::Show() {
    shown_ = TouchSettings::Read(Prefs());
    shownLanguage_ = Prefs().GetInt("Language");
    // Set before the loop below, which passes Language to GameText for each text.
    Language = shownLanguage_;
    ShowSwitch(FloatingState, shown_.floating);
    ShowSwitch(SwapState, shown_.swapped);
    ShowSwitch(VibrationState, shown_.vibration);
    static constexpr const char* kSizeNames[] = {"settings.stickSize.small", "settings.stickSize.medium",
                                                 "settings.stickSize.large"};
    // Shifts -1, 0 and 1 to the name indexes 0, 1 and 2. The clamp ties the index to the three
    // names, whatever range Read lets through.
    const int size = std::clamp(shown_.size - TouchSettings::kSmallest, 0, 2);
    static constexpr const char* kAssistNames[] = {"settings.aimAssist.off", "settings.aimAssist.touch",
                                                   "settings.aimAssist.always"};
    const int assist = std::clamp(shown_.assist - TouchSettings::kAssistNever, 0, 2);
    // The current size and assist level stand in the same table as the fixed labels, so one loop
    // translates them all. The entries refer to the component's own fields, and labels that are
    // not set are skipped.
    const struct {
        eng::Ref<eng::Text>& label;
        const char* key;
    } lines[] = {{FloatingLabel, "settings.floatingStick"}, {SwapLabel, "settings.swapSticks"},
                 {SizeLabel, "settings.stickSize"},         {VibrationLabel, "settings.vibration"},
                 {AssistLabel, "settings.aimAssist"},       {SizeValue, kSizeNames[size]},
                 {AssistValue, kAssistNames[assist]}};
    for (const auto& line : lines)
        if (line.label) line.label->SetText(GameText::Say(Services(), Language, line.key));
}

ZS_REGISTER_COMPONENT(TouchOptions);
