#include "FirstRunLanguage.h"

#include "Profile.h"

#include <cctype>

int FirstRunLanguage::ForLocale(std::string_view locale) {
    if (locale.size() < 2) return kEnglish;
    const bool ru = std::tolower(static_cast<unsigned char>(locale[0])) == 'r' &&
                    std::tolower(static_cast<unsigned char>(locale[1])) == 'u';
    // The language code ends the tag or is followed by a territory, code set or modifier;
    // "rue" is another language.
    const bool whole =
        locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.' || locale[2] == '@';
    return ru && whole ? kRussian : kEnglish;
}

void FirstRunLanguage::Settle(eng::Profile& prefs, const std::string& deviceLocale) {
    if (prefs.Entries().contains("Language")) return;
    prefs.SetInt("Language", ForLocale(deviceLocale));
}
