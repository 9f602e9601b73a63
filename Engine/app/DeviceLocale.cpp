#include "DeviceLocale.h"

#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

std::string DeviceLocale() {
#ifdef __EMSCRIPTEN__
    // A language tag is short and plain ASCII: read it a character at a time rather than
    // lean on the runtime's string helpers.
    std::string locale;
    // clang-format off
    for (int i = 0; i < 64; ++i) {
        const int code = EM_ASM_INT({
            const nav = globalThis.navigator;
            const tag = nav && nav.language ? String(nav.language) : "";
            return tag.charCodeAt($0) || 0;
        }, i);
        if (code <= 0 || code > 127) break;
        locale += static_cast<char>(code);
    }
    // clang-format on
    return locale;
#else
    // The order the C library itself asks; an empty variable is the same as none.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
#endif
}

} // namespace eng
