/*
 * Plays a pickup sound, reports the item and removes the object when the player touches it. The
 * camera's vitals and the shared sound source are looked up once at creation, and the trigger then
 * works with whichever of them was found.
 */
#include "ItemCollectable.h"

#include "GameObject.h"
#include "Physics.h"
#include "Random.h"
#include "StatisticManager.h"

#include <algorithm>

void ItemCollectable::DeclareFields(eng::FieldVisitor& f) {
    f("_itemIndex", _itemIndex);
    f.Optional("AudioSorcePickUp", AudioSorcePickUp);
    f("PickUpSFXs", PickUpSFXs);
    f.Optional("SM", SM);
}

void ItemCollectable::OnCreate() {
    // Cleared first, so a scene without a main camera leaves no reference from scene data behind.
    SM.Clear();
    if (eng::GameObject* camera = FindWithTag("MainCamera")) SM = camera->GetComponent<StatisticManager>();
    AudioSorcePickUp.Clear();
    if (eng::GameObject* source = FindWithTag("PickUpSource"))
        AudioSorcePickUp = source->GetComponent<eng::AudioSource>();
}

void ItemCollectable::OnTriggerEnter(eng::Collider& other) {
    if (other.Tag() != "Player") return;
    // A pickup with fewer sounds than usual picks among those it has.
    const int choices = static_cast<int>(std::min(kSoundChoices, PickUpSFXs.size()));
    // With three clips the draw runs over indices 0 to 2; with none the pickup is silent but still
    // counts.
    if (choices > 0) {
        int pick = PresentationRand().Range(0, choices);
        if (AudioSorcePickUp) {
            AudioSorcePickUp->SetClip(PickUpSFXs[pick]);
            AudioSorcePickUp->Play();
        }
    }
    if (SM) SM->ItemCollected(_itemIndex);
    Destroy(&gameObject());
}

ZS_REGISTER_COMPONENT(ItemCollectable);
