#pragma once
// Short vibrations in the player's hands: a phone's vibration motor in the browser, a game
// controller's rumble on the desktop. The platform provides one in the services
// (`Find<Haptics>()`); the game decides when to vibrate and whether the player wants it.
namespace eng {

class Haptics {
  public:
    virtual ~Haptics() = default;
    // True when something here can vibrate now (a phone's motor, a connected pad that rumbles).
    virtual bool Available() const = 0;
    // `strength` in [0, 1] (a phone's motor knows only on and off), for `milliseconds`.
    virtual void Vibrate(float strength, int milliseconds) = 0;
};

} // namespace eng
