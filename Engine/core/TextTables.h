#pragma once
// The words a game shows, one table per language, each a data file of names and texts
// (`Text/<language>.json`: {"menu.play": "Start Game", ...}), so that a translation is data and
// code and scenes name a text instead of spelling it. The engine knows nothing of which languages
// there are: the app loads the tables its description lists, and the game asks in the language it
// chose.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class TextTables {
  public:
    // A table holds some hundred short texts; the limits only keep a device, a huge file or a
    // runaway entry out.
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxKeyBytes = 128;
    static constexpr size_t kMaxTextBytes = 4096;

    // Reads `<dataDir>/Text/<language>.json` (a regular file inside the data folder, within the
    // limits). A missing or damaged table is left out, false with `error` naming the file and
    // what is wrong with it; an earlier table of that language stays.
    bool Load(const std::string& dataDir, const std::string& language, std::string& error);
    // The table of `language` from its JSON text (comments allowed): one object of names to
    // texts. Names are letters, digits, '.', '_' and '-'; a name given twice is refused.
    bool Parse(const std::string& language, const std::string& json, const std::string& file,
               std::string& error);

    bool Has(std::string_view language) const { return tables_.find(language) != tables_.end(); }
    // The text under `key` in `language`, or null.
    const std::string* Find(std::string_view language, std::string_view key) const;
    // The text under `key` in `language`; where that table lacks it, the `fallback` language's
    // text, and where that lacks it too, the key itself, so a gap shows as something a player can
    // report and never as a blank. Each gap is logged once.
    const std::string& Say(std::string_view language, std::string_view key, std::string_view fallback) const;

    std::vector<std::string> Languages() const;
    // Every name of the language's table, in order.
    std::vector<std::string> Keys(std::string_view language) const;

  private:
    using Table = std::map<std::string, std::string, std::less<>>;
    std::map<std::string, Table, std::less<>> tables_;
    mutable std::set<std::string, std::less<>> gaps_;    // "language key", logged
    mutable std::set<std::string, std::less<>> unknown_; // keys no table has, shown as themselves
};

} // namespace eng
