/*
 * Writes the menu's fixed labels from one table that ties each label field to its scene name and
 * its text key. The same table declares the fields and writes the texts, so one row covers both
 * for a label. The language comes from the profile at creation and goes back there on a change.
 */
#include "MenuLanguage.h"

#include "LabelTable.h"
#include "Profile.h"

#include <array>

namespace {

using M = MenuLanguage;
// In the order the labels are written.
const std::array<LabelText<MenuLanguage>, 24> kLines = {{
    {&M::PlayButton, "PlayButton", "menu.play"},
    {&M::SettingsButton, "SettingsButton", "menu.settings"},
    {&M::Sound, "Sound", "settings.sound"},
    {&M::Video, "Video", "settings.video"},
    {&M::Control, "Control", "settings.control"},
    {&M::CloseSettings, "CloseSettings", "settings.close"},
    {&M::Music, "Music", "settings.music"},
    {&M::SFX, "SFX", "settings.sfx"},
    {&M::PostProcessing, "PostProcessing", "settings.postProcessing"},
    {&M::Blood, "Blood", "settings.blood"},
    {&M::Effects, "Effects", "settings.effects"},
    {&M::JoyOpacity, "JoyOpacity", "settings.joyOpacity"},
    {&M::About, "About", "settings.about"},
    {&M::Version, "Version", "settings.version"},
    {&M::BackMap, "BackMap", "menu.back"},
    {&M::NextMap, "NextMap", "play.next"},
    {&M::PistolButton, "PistolButton", "shop.pistols"},
    {&M::ArButton, "ArButton", "shop.rifles"},
    {&M::KnifeButton, "KnifeButton", "shop.melee"},
    {&M::CloseGun, "CloseGun", "menu.back"},
    {&M::AdButton, "AdButton", "menu.adCoins"},
    {&M::CloseCharacters, "CloseCharacters", "menu.back"},
    {&M::ChangeGunsButtons, "ChangeGunsButtons", "menu.changeWeapon"},
    {&M::StartButton, "StartButton", "play.start"},
}};

} // namespace

void MenuLanguage::DeclareFields(eng::FieldVisitor& f) {
    f("Language", Language);
    // These fields are optional, and writing skips a label the scene does not set.
    DeclareLabels(f, *this, kLines);
}

void MenuLanguage::OnCreate() {
    Language = Prefs().GetInt("Language");
    WriteLabels(*this, kLines, Language);
}

// A language without texts of its own leaves the labels as they are.
void MenuLanguage::Change(int index) {
    Language = index;
    // Stored even when the labels stay as they are; the next creation reads it back and writes the
    // texts of whichever language is shown for it.
    Prefs().SetInt("Language", index);
    if (GameText::Shown(index) == index) WriteLabels(*this, kLines, Language);
}

ZS_REGISTER_COMPONENT(MenuLanguage);
