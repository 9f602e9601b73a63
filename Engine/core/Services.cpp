/*
 * Copies the profile for scratch use, seeds the presentation's random source, passes web addresses
 * to the installed opener and fills text placeholders from the values the app has set.
 */
#include "Services.h"

#include "Log.h"

namespace eng {

Services::Services() : profile_(std::make_unique<Profile>()) {}

void Services::BeginScratchProfile() {
    auto scratch = std::make_unique<Profile>(); // no path: it is never saved
    // Copied from the lasting profile, so starting again while a scratch copy is in use drops what
    // that copy held.
    for (const auto& [key, value] : profile_->Entries()) {
        if (const int32_t* i = std::get_if<int32_t>(&value))
            scratch->SetInt(key, *i);
        else
            scratch->SetFloat(key, std::get<float>(value));
    }
    scratch_ = std::move(scratch);
}

void Services::StartPresentationRandom() {
    uint64_t state[2];
    random_.State(state);
    // Any fixed mix of the state will do, as long as it is not the match's own sequence.
    presentation_.Seed(state[0] ^ (state[1] << 29 | state[1] >> 35) ^ 0x6C6F6F6B73ull);
}

void Services::OpenUrl(const std::string& url) {
    if (urlOpener_)
        urlOpener_(url);
    else
        LogInfo("open url: " + url);
}

std::string Services::FillText(const std::string& text) const {
    if (textValues_.empty() || text.find('{') == std::string::npos) return text;
    std::string out;
    size_t from = 0;
    for (size_t open; (open = text.find('{', from)) != std::string::npos;) {
        const size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        auto it = textValues_.find(text.substr(open + 1, close - open - 1));
        if (it == textValues_.end()) {
            // Only the brace is passed over, so in "{a {version}" the unknown name "a {version"
            // still leaves "{version}" to be found and filled.
            out.append(text, from, open + 1 - from);
            from = open + 1;
            continue;
        }
        out.append(text, from, open - from);
        out += it->second;
        from = close + 1;
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace eng
