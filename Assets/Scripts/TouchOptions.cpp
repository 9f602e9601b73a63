#include "TouchOptions.h"

#include "Profile.h"

void TouchOptions::DeclareFields(eng::FieldVisitor& f) {
    f.Optional("FloatingState", FloatingState);
    f.Optional("SwapState", SwapState);
    f.Optional("VibrationState", VibrationState);
    f.Optional("SizeValue", SizeValue);
    f.Optional("FloatingLabel", FloatingLabel);
    f.Optional("SwapLabel", SwapLabel);
    f.Optional("SizeLabel", SizeLabel);
    f.Optional("VibrationLabel", VibrationLabel);
    f("StateActive", StateActive);
    f("StateNotActive", StateNotActive);
    f("FloatingText", FloatingText);
    f("SwapText", SwapText);
    f("SizeText", SizeText);
    f("VibrationText", VibrationText);
    f("SizeNames", SizeNames);
    f("Language", Language);
}

void TouchOptions::DeclareOperations(eng::OperationList<TouchOptions>& ops) {
    ops("ChangeTouch", &TouchOptions::ChangeTouch);
}

void TouchOptions::OnCreate() {
    Show();
}

void TouchOptions::Update() {
    if (TouchSettings::Read(Prefs()) != shown_ || Prefs().GetInt("Language") != shownLanguage_) Show();
}

void TouchOptions::ChangeTouch(int index) {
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
        if (t.size > TouchSettings::kSmallest) prefs.SetInt(TouchSettings::kSizeKey, t.size - 1);
        break;
    case 3:
        if (t.size < TouchSettings::kLargest) prefs.SetInt(TouchSettings::kSizeKey, t.size + 1);
        break;
    case 4:
        prefs.SetInt(TouchSettings::kVibrationOffKey, t.vibration ? 1 : 0);
        break;
    default:
        return;
    }
    Show();
}

const std::string* TouchOptions::Pick(const std::vector<std::string>& texts, int row) const {
    if (Language != 0 && Language != 1) return nullptr;
    const size_t at = size_t(row) * 2 + size_t(Language);
    return at < texts.size() ? &texts[at] : nullptr;
}

void TouchOptions::ShowSwitch(eng::Ref<eng::Image>& picture, bool on) {
    if (picture) picture->sprite = on ? StateActive : StateNotActive;
}

void TouchOptions::Show() {
    shown_ = TouchSettings::Read(Prefs());
    shownLanguage_ = Prefs().GetInt("Language");
    Language = shownLanguage_;
    ShowSwitch(FloatingState, shown_.floating);
    ShowSwitch(SwapState, shown_.swapped);
    ShowSwitch(VibrationState, shown_.vibration);
    // Any other language leaves the labels as they are, as the text tables do.
    const struct {
        eng::Ref<eng::Text>& label;
        const std::vector<std::string>& texts;
        int row;
    } lines[] = {{FloatingLabel, FloatingText, 0},
                 {SwapLabel, SwapText, 0},
                 {SizeLabel, SizeText, 0},
                 {VibrationLabel, VibrationText, 0},
                 {SizeValue, SizeNames, shown_.size - TouchSettings::kSmallest}};
    for (const auto& line : lines)
        if (const std::string* text = Pick(line.texts, line.row); text && line.label)
            line.label->SetText(*text);
}

ZS_REGISTER_COMPONENT(TouchOptions);
