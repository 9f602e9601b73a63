// Feeds arbitrary bytes to the automation interface as a script: every line is checked
// before anything runs, so reading must refuse or accept, never crash, and the start-up
// preferences of an accepted script must reach the profile as checked.
#include "Automation.h"
#include "Services.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ostringstream out;
    eng::Services services;
    eng::Automation automation(out, services);
    std::string error;
    if (automation.LoadText(text, error)) automation.RunStartupPrefs();
    // A second script appended while the game runs, as a test harness does.
    automation.LoadText(text, error, 12.5);
    return 0;
}
