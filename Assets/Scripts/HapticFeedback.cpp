/*
 * Detects hits and kills by comparing the player's health and kill count with the values of the
 * previous frame, and asks the device to vibrate on a change. OnCreate takes the starting values,
 * so that Update measures changes from there.
 */
#include "HapticFeedback.h"

#include "Haptics.h"
#include "Services.h"
#include "StatisticManager.h"
#include "TouchSettings.h"

void HapticFeedback::DeclareFields(eng::FieldVisitor& f) {
    f("SM", SM);
    f("DamageStrength", DamageStrength);
    f("DamageMilliseconds", DamageMilliseconds);
    f("KillStrength", KillStrength);
    f("KillMilliseconds", KillMilliseconds);
    f("vibrations", vibrations);
}

void HapticFeedback::OnCreate() {
    if (!SM) return;
    lastHp_ = SM->_hp;
    lastKills_ = SM->EnemiesPerRound;
}

void HapticFeedback::Update() {
    if (!SM) return;
    const float hp = SM->_hp;
    const int kills = SM->EnemiesPerRound;
    // Health only falls through damage; it rises with health pickups.
    const bool hurt = hp < lastHp_;
    const bool killed = kills > lastKills_;
    // Stored before the early returns, so changes made while vibration is off are used up and do
    // not buzz when it is switched on again.
    lastHp_ = hp;
    lastKills_ = kills;
    if (!hurt && !killed) return;
    if (!TouchSettings::Read(Prefs()).vibration) return;
    // The stronger buzz of a hit wins when both come in one frame.
    if (hurt)
        Vibrate(DamageStrength, DamageMilliseconds);
    else
        Vibrate(KillStrength, KillMilliseconds);
}

void HapticFeedback::Vibrate(float strength, int milliseconds) {
    // Counted even when no haptics device is found.
    ++vibrations;
    if (auto* device = Services().Find<eng::Haptics>()) device->Vibrate(strength, milliseconds);
}

ZS_REGISTER_COMPONENT(HapticFeedback);
