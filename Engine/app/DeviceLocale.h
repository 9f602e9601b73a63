#pragma once
#include <string>

namespace eng {

// The language the device asks programs to speak, as the system names it: "ru_RU.UTF-8" from
// the environment on the desktop, "ru-RU" from the browser. Empty when it says nothing.
std::string DeviceLocale();

} // namespace eng
