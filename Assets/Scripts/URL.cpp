/*
 * Opens one of three pages by its number, once validation has checked the count and the https
 * prefix of the addresses.
 */
#include "URL.h"

#include "Services.h"

namespace {
constexpr size_t kPages = 3;
}

bool URL::Validate(std::string& error) {
    if (Links.size() != kPages) {
        error = "Links needs the addresses of the studio's three pages";
        return false;
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    for (const std::string& link : Links)
        if (link.rfind("https://", 0) != 0) {
            error = "Links holds an address that is not https: " + link;
            return false;
        }
    return true;
}

void URL::Open(int index) {
    if (index < 0 || index >= static_cast<int>(Links.size())) return;
    Services().OpenUrl(Links[index]);
}

ZS_REGISTER_COMPONENT(URL);
