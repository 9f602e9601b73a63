#pragma once
// The language a new player starts in: Russian on a device set to Russian, English on any
// other. Once a language is in the profile (the player chose it, or an earlier run picked it)
// it stands whatever the device says.
#include <string>
#include <string_view>

namespace eng {
class Profile;
}

class FirstRunLanguage {
  public:
    static constexpr int kRussian = 0;
    static constexpr int kEnglish = 1;

    // "ru", "ru_RU.UTF-8", "ru-RU", "RU_ru@euro": Russian; anything else, or nothing, English.
    static int ForLocale(std::string_view locale);
    // Stores ForLocale(deviceLocale) when the profile holds no language yet.
    static void Settle(eng::Profile& prefs, const std::string& deviceLocale);
};
