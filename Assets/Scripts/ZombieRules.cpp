/*
 * Gives the damage for a tag and counts how many of a zombie's colliders each other collider
 * touches, so that only the first touch and the last release report true.
 */
#include "ZombieRules.h"

#include <algorithm>

namespace zombie {

int DamageOf(const std::string& tag) {
    if (tag == "SimpleBullet") return 1;
    if (tag == "Explosion") return 5;
    if (tag == "Barrel") return 10;
    return 0;
}

Contacts::Touch* Contacts::Find(eng::Collider& other) {
    // Purging comes before the search, because erasing moves elements and would spoil the pointer
    // returned.
    std::erase_if(touches_, [](const Touch& t) { return t.other.expired(); });
    for (Touch& t : touches_)
        if (t.other.lock().get() == &other) return &t;
    return nullptr;
}

bool Contacts::Begins(eng::Collider& other) {
    if (Touch* t = Find(other)) {
        t->colliders += 1;
        return false;
    }
    touches_.push_back({other.weak_from_this(), 1});
    return true;
}

bool Contacts::Ends(eng::Collider& other) {
    Touch* t = Find(other);
    if (!t) return false; // a touch whose beginning never reached us
    // With two colliders touched, the first release leaves 1 and the second ends the contact.
    if (--t->colliders > 0) return false;
    std::erase_if(touches_, [t](const Touch& each) { return &each == t; });
    return true;
}

} // namespace zombie
