/*
 * Holds the log the test components share, built on first use, and registers both classes for
 * scene loading.
 */
#include "EngineTestComponents.h"

namespace test {

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

} // namespace test

using test::Needy;
using test::Probe;
ZS_REGISTER_COMPONENT(Probe);
ZS_REGISTER_COMPONENT(Needy);
