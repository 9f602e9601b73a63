// Stands in for Box2D's own timer header when the game builds Box2D. A step asks the clock once per
// island and once per time-of-impact query, which cost a crowded frame several percent; with these
// empty the compiler drops every call, and b2World::GetProfile() reads zero.
#ifndef B2_TIMER_H
#define B2_TIMER_H

#include "b2_api.h"
#include "b2_settings.h"

class b2Timer {
  public:
    void Reset() {}
    float GetMilliseconds() const { return 0.0f; }
};

#endif
