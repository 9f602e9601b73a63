#include "GameLanguage.h"

#include "Profile.h"
#include "TwoLanguages.h"

#include <array>

namespace {

using G = GameLanguage;
// In the order the labels are written.
const std::array<LabelText<GameLanguage>, 17> kLines = {{
    {&G::Sound, "Sound", "Звук", "Sound"},
    {&G::Video, "Video", "Видео", "Video"},
    {&G::Control, "Control", "Управление", "Control"},
    {&G::CloseSettings, "CloseSettings", "Закрыть", "Close"},
    {&G::ToMenu, "ToMenu", "В меню", "To Menu"},
    {&G::About, "About", "Разработчик: Vellamorn", "Developer: Vellamorn"},
    {&G::Version, "Version", "Версия {version}", "Version {version}"},
    {&G::MusicOn, "MusicOn", "Музыка", "Music"},
    {&G::SoundOn, "SoundOn", "Звуки", "SFX"},
    {&G::JoyOpacity, "JoyOpacity", "Прозрачность кнопок", "Buttons opacity"},
    {&G::Blood, "Blood", "Кровь", "Blood"},
    {&G::Effects, "Effects", "Эффекты", "Effects"},
    {&G::PostProcessing, "PostProcessing", "Пост-обработка", "Post-processing"},
    {&G::LogoLose, "LogoLose", "Поражение", "Defeat"},
    {&G::LogoWin, "LogoWin", "Пройдено", "Complete"},
    {&G::ToMenu1, "ToMenu1", "В меню", "To Menu"},
    {&G::ToMenu2, "ToMenu2", "В меню", "To Menu"},
}};

} // namespace

void GameLanguage::DeclareFields(eng::FieldVisitor& f) {
    f("Language", Language);
    DeclareLabels(f, *this, kLines);
}

void GameLanguage::Change(int index) {
    Language = index;
    Prefs().SetInt("Language", index);
    ApplyLanguage();
}

void GameLanguage::ApplyLanguage() {
    Language = Prefs().GetInt("Language");
    WriteLabels(*this, kLines, Language);
}

ZS_REGISTER_COMPONENT(GameLanguage);
