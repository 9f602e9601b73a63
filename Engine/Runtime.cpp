/*
 * Builds the single Runtime on first use, with a default Profile.
 */
#include "Runtime.h"

namespace eng {

Runtime::Runtime() : profile_(std::make_unique<Profile>()) {}

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

} // namespace eng
