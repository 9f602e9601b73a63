/*
 * Turns JSON language files into lookup tables and answers requests for a text by language and
 * name. Load reads the file and hands its content to Parse, which checks everything before it
 * stores a table, so a failure leaves the tables as they were. Say builds on Find, trying the
 * wanted language, then the fallback, then the name itself. It is const yet writes to two mutable
 * sets, one for gaps already logged and one that owns the names it hands back.
 */
#include "TextTables.h"

#include "DataFile.h"
#include "Log.h"

#include <nlohmann/json.hpp>

namespace eng {

namespace {

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Returns an empty string for a good name, otherwise the reason. Length is tested before the
// characters, so an overlong name is never quoted in the message: 128 bytes pass, 129 are refused.
std::string WhyName(const std::string& key) {
    if (key.empty()) return "an empty name";
    if (key.size() > TextTables::kMaxKeyBytes)
        return "a name longer than " + std::to_string(TextTables::kMaxKeyBytes) + " bytes";
    for (char c : key)
        if (!NameCharacter(c))
            return "the name \"" + key + "\" has other characters than letters, digits, '.', '_', '-'";
    return "";
}

} // namespace

bool TextTables::Load(const std::string& dataDir, const std::string& language, std::string& error) {
    const std::string file = "Text/" + language + ".json";
    const DataFileRead read = ReadDataFile(dataDir + "/" + file, kMaxFileBytes, dataDir);
    if (!read.ok) {
        error = file + (read.missing ? " is missing" : " " + read.why);
        return false;
    }
    return Parse(language, read.text, file, error);
}

bool TextTables::Parse(const std::string& language, const std::string& json, const std::string& file,
                       std::string& error) {
    // A name given twice would lose one of its texts without a word, so the parser watches for it.
    std::set<std::string> names;
    std::string twice;
    // Depth 1 limits the watch to names of the outermost object. Only the first repeat is kept for
    // the message, and returning true leaves the parsed document unfiltered.
    const nlohmann::json::parser_callback_t watch = [&](int depth, nlohmann::json::parse_event_t event,
                                                        nlohmann::json& parsed) {
        if (depth == 1 && event == nlohmann::json::parse_event_t::key && parsed.is_string() &&
            !names.insert(parsed.get<std::string>()).second && twice.empty())
            twice = parsed.get<std::string>();
        return true;
    };
    // The false turns exceptions off, so bad input comes back as a discarded value; the true lets
    // comments through.
    const nlohmann::json doc = nlohmann::json::parse(json, watch, false, true);
    if (doc.is_discarded()) {
        error = file + " is not valid JSON (or not UTF-8)";
        return false;
    }
    if (!doc.is_object()) {
        error = file + " must be one object of names and texts";
        return false;
    }
    if (!twice.empty()) {
        error = file + " gives the name \"" + twice + "\" twice";
        return false;
    }
    if (doc.size() > kMaxEntries) {
        error = file + " has more than " + std::to_string(kMaxEntries) + " texts";
        return false;
    }
    Table table;
    for (const auto& [key, value] : doc.items()) {
        if (const std::string why = WhyName(key); !why.empty()) {
            error = file + ": " + why;
            return false;
        }
        if (!value.is_string()) {
            error = file + ": \"" + key + "\" must be a text";
            return false;
        }
        // A reference avoids copying a text before its length is known to be allowed; the limit
        // counts UTF-8 bytes, not characters.
        const std::string& text = value.get_ref<const std::string&>();
        if (text.size() > kMaxTextBytes) {
            error = file + ": \"" + key + "\" is longer than " + ByteSize(kMaxTextBytes);
            return false;
        }
        table.emplace(key, text);
    }
    // Replaces the whole table rather than merging, so pointers and references that Find or Say
    // gave out for this language's earlier table end here.
    tables_[language] = std::move(table);
    return true;
}

const std::string* TextTables::Find(std::string_view language, std::string_view key) const {
    auto table = tables_.find(language);
    if (table == tables_.end()) return nullptr;
    auto it = table->second.find(key);
    return it == table->second.end() ? nullptr : &it->second;
}

const std::string& TextTables::Say(std::string_view language, std::string_view key,
                                   std::string_view fallback) const {
    if (const std::string* text = Find(language, key)) return *text;
    std::string gap = std::string(language) + " " + std::string(key);
    if (gaps_.insert(gap).second)
        LogWarning("text: no \"" + std::string(key) + "\" in the " + std::string(language) + " table" +
                   (Find(fallback, key) ? ", showing the " + std::string(fallback) + " text"
                                        : ", showing the name"));
    if (const std::string* text = Find(fallback, key)) return *text;
    // A set never moves its elements, so the reference stays good while this object lives; asking
    // again for the same name returns the stored one.
    return *unknown_.emplace(key).first;
}

std::vector<std::string> TextTables::Languages() const {
    std::vector<std::string> out;
    for (const auto& [language, table] : tables_) out.push_back(language);
    return out;
}

std::vector<std::string> TextTables::Keys(std::string_view language) const {
    std::vector<std::string> out;
    if (auto table = tables_.find(language); table != tables_.end())
        for (const auto& [key, text] : table->second) out.push_back(key);
    return out;
}

} // namespace eng
