#pragma once
#include "Audio.h"
#include "Registry.h"

class StatisticManager;

// A pickup: when the player touches it, it plays a pickup sound on the shared
// pickup source, hands its item index to the vitals and is gone.
class ItemCollectable : public eng::Behaviour<ItemCollectable> {
  public:
    int _itemIndex = 0;
    eng::Ref<eng::AudioSource> AudioSorcePickUp;
    eng::AudioClips PickUpSFXs;
    eng::Ref<StatisticManager> SM;

    // How many of the pickup sounds a pickup chooses among.
    static constexpr size_t kSoundChoices = 5;

    void DeclareFields(eng::FieldVisitor& f) override;
    void OnCreate() override;
    void OnTriggerEnter(eng::Collider& other) override;
};
