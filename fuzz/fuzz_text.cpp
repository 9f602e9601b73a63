// Any bytes may sit where a language table should be (a player's edit, a damaged install): reading
// must never crash, and what it keeps must hold to the table's rules; a refused table leaves the one
// read before it in place.
#include "TextTables.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::TextTables tables;
    std::string error;
    if (!tables.Parse("en", R"({"menu.play": "Start Game"})", "Text/en.json", error)) std::abort();
    if (!tables.Parse("en", text, "Text/en.json", error)) {
        if (error.rfind("Text/en.json", 0) != 0) std::abort();
        const std::string* kept = tables.Find("en", "menu.play");
        if (!kept || *kept != "Start Game" || tables.Keys("en").size() != 1) std::abort();
        return 0;
    }
    const auto keys = tables.Keys("en");
    if (keys.size() > eng::TextTables::kMaxEntries) std::abort();
    for (const std::string& key : keys) {
        if (key.empty() || key.size() > eng::TextTables::kMaxKeyBytes) std::abort();
        for (char c : key)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '_' || c == '-'))
                std::abort();
        const std::string* found = tables.Find("en", key);
        if (!found || found->size() > eng::TextTables::kMaxTextBytes) std::abort();
        if (&tables.Say("en", key, "ru") != found) std::abort();
    }
    return 0;
}
