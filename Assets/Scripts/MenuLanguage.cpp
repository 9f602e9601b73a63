#include "MenuLanguage.h"

#include "Profile.h"
#include "TwoLanguages.h"

#include <array>

namespace {

using M = MenuLanguage;
// In the order the labels are written.
const std::array<LabelText<MenuLanguage>, 24> kLines = {{
    {&M::PlayButton, "PlayButton", "Начать игру", "Start Game"},
    {&M::SettingsButton, "SettingsButton", "Настройки", "Settings"},
    {&M::Sound, "Sound", "Звук", "Sound"},
    {&M::Video, "Video", "Видео", "Video"},
    {&M::Control, "Control", "Управление", "Control"},
    {&M::CloseSettings, "CloseSettings", "Закрыть", "Close"},
    {&M::Music, "Music", "Музыка", "Music"},
    {&M::SFX, "SFX", "Звуки", "SFX"},
    {&M::PostProcessing, "PostProcessing", "Пост-обработка", "Post-processing"},
    {&M::Blood, "Blood", "Кровь", "Blood"},
    {&M::Effects, "Effects", "Эффекты", "Effects"},
    {&M::JoyOpacity, "JoyOpacity", "Прозрачность кнопок", "Buttons opacity"},
    {&M::About, "About", "Разработчик: Vellamorn", "Developer: Vellamorn"},
    {&M::Version, "Version", "Версия {version}", "Version {version}"},
    {&M::BackMap, "BackMap", "Назад", "Back"},
    {&M::NextMap, "NextMap", "Дальше", "Next"},
    {&M::PistolButton, "PistolButton", "Пистолет", "Gun"},
    {&M::ArButton, "ArButton", "Винтовка", "Assault rifle"},
    {&M::KnifeButton, "KnifeButton", "Холодное оружие", "Melee weapon"},
    {&M::CloseGun, "CloseGun", "Назад", "Back"},
    {&M::AdButton, "AdButton", "+10 монет(Реклама)", "+10 coins(AD)"},
    {&M::CloseCharacters, "CloseCharacters", "Назад", "Back"},
    {&M::ChangeGunsButtons, "ChangeGunsButtons", "Изменить оружие", "Change weapon"},
    {&M::StartButton, "StartButton", "Старт", "Start"},
}};

} // namespace

void MenuLanguage::DeclareFields(eng::FieldVisitor& f) {
    f("Language", Language);
    DeclareLabels(f, *this, kLines);
}

void MenuLanguage::Change(int index) {
    Language = index;
    Prefs().SetInt("Language", index);
    ApplyLanguage();
}

void MenuLanguage::ApplyLanguage() {
    Language = Prefs().GetInt("Language");
    WriteLabels(*this, kLines, Language);
}

ZS_REGISTER_COMPONENT(MenuLanguage);
