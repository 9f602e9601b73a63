#pragma once
// The player's touch options, each under a profile key of its own (absent reads 0, the default):
// where the sticks sit and how they behave, whether the game vibrates and when it helps the aim.
#include "Profile.h"

struct TouchSettings {
    // 1: the movement stick appears where the thumb lands on its half of the screen.
    static constexpr const char* kFloatingKey = "FloatingStick";
    // 1: movement on the right, aiming, firing and the weapon switch on the left.
    static constexpr const char* kSwapKey = "SwapSticks";
    // -1 small, 0 medium, 1 large.
    static constexpr const char* kSizeKey = "StickSize";
    // 1: the player turned vibration off (it is on wherever the device can vibrate).
    static constexpr const char* kVibrationOffKey = "VibrationOff";
    static constexpr int kSmallest = -1, kLargest = 1;
    // When shots bend a little toward a zombie in the line of fire: -1 never, 0 for a finger on a
    // touch screen only (the mouse, keys and pads aim unaided), 1 always.
    static constexpr const char* kAimAssistKey = "AimAssist";
    static constexpr int kAssistNever = -1, kAssistTouch = 0, kAssistAlways = 1;

    bool floating = false;
    bool swapped = false;
    int size = 0; // kSmallest..kLargest; a stored value outside counts as medium
    bool vibration = true;
    int assist = kAssistTouch; // kAssistNever..kAssistAlways; a stored value outside counts as touch only

    static TouchSettings Read(const eng::Profile& prefs) {
        TouchSettings t;
        t.floating = prefs.GetInt(kFloatingKey) == 1;
        t.swapped = prefs.GetInt(kSwapKey) == 1;
        const int size = prefs.GetInt(kSizeKey);
        t.size = size >= kSmallest && size <= kLargest ? size : 0;
        t.vibration = prefs.GetInt(kVibrationOffKey) != 1;
        const int assist = prefs.GetInt(kAimAssistKey);
        t.assist = assist >= kAssistNever && assist <= kAssistAlways ? assist : kAssistTouch;
        return t;
    }
    bool operator==(const TouchSettings&) const = default;
};
