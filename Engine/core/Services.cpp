#include "Services.h"

#include "Log.h"

namespace eng {

Services::Services() : profile_(std::make_unique<Profile>()) {}

void Services::OpenUrl(const std::string& url) {
    if (urlOpener_)
        urlOpener_(url);
    else
        LogInfo("open url: " + url);
}

} // namespace eng
