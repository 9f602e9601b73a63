/*
 * Writes the settings and result labels in the player's language from one table, which ties each
 * label's member to its field name and its text key. Declaring the fields and writing the texts
 * both go through that table, so a new label needs a line there as well as a member. Creation
 * reads the stored language, and Change stores a new one.
 */
#include "GameLanguage.h"

#include "LabelTable.h"
#include "Profile.h"

#include <array>

namespace {

using G = GameLanguage;
// In the order the labels are written.
const std::array<LabelText<GameLanguage>, 17> kLines = {{
    {&G::Sound, "Sound", "settings.sound"},
    {&G::Video, "Video", "settings.video"},
    {&G::Control, "Control", "settings.control"},
    {&G::CloseSettings, "CloseSettings", "settings.close"},
    {&G::ToMenu, "ToMenu", "settings.toMenu"},
    {&G::About, "About", "settings.about"},
    {&G::Version, "Version", "settings.version"},
    {&G::MusicOn, "MusicOn", "settings.music"},
    {&G::SoundOn, "SoundOn", "settings.sfx"},
    {&G::JoyOpacity, "JoyOpacity", "settings.joyOpacity"},
    {&G::Blood, "Blood", "settings.blood"},
    {&G::Effects, "Effects", "settings.effects"},
    {&G::PostProcessing, "PostProcessing", "settings.postProcessing"},
    {&G::LogoLose, "LogoLose", "result.defeat"},
    {&G::LogoWin, "LogoWin", "result.win"},
    {&G::ToMenu1, "ToMenu1", "result.toMenu"},
    {&G::ToMenu2, "ToMenu2", "result.toMenu"},
}};

} // namespace

void GameLanguage::DeclareFields(eng::FieldVisitor& f) {
    f.LookOnly("Language", Language);
    DeclareLabels(f, *this, kLines);
}

void GameLanguage::OnCreate() {
    Language = Prefs().GetInt("Language");
    WriteLabels(*this, kLines, Language);
}

// A language without texts of its own leaves the labels as they are.
void GameLanguage::Change(int index) {
    Language = index;
    // Stored whether or not the labels can follow: the map and mode panels poll this entry each
    // frame and redraw themselves.
    Prefs().SetInt("Language", index);
    if (GameText::Shown(index) == index) WriteLabels(*this, kLines, Language);
}

ZS_REGISTER_COMPONENT(GameLanguage);
