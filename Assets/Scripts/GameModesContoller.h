#pragma once
#include "Animator.h"
#include "Audio.h"
#include "Registry.h"
#include "Ui.h"

#include <optional>
#include <vector>

class CameraShake;
class StatisticManager;

// Runs a match: shows the chosen map, steps the chosen mode's clock once a
// second, spawns zombies and capture zones and declares victory.
class GameModesContoller : public eng::Behaviour<GameModesContoller> {
  public:
    eng::Templates SimpleZombies, StrongZombies, ShootingZombies, Zones, AllZombies;
    eng::TemplateRef GreenBoss;
    eng::Ref<eng::GameObject> MapValley, MapVillage, MapDacha;
    eng::Ref<eng::GameObject> ArrowToZone;
    eng::Refs<eng::GameObject> Spawners1, Spawners2, Spawners3;
    eng::Refs<eng::GameObject> ZoneSpawners1, ZoneSpawners2, ZoneSpawners3;
    int ChoosedMap = 0;
    int ChoosedMode = 0;
    int Timer = 0;
    int Wave = 0;
    int MaxSimpleZombie = 0, MaxStrongZombie = 0, MaxShootingZombie = 0, MaxGreenBoss = 0;
    eng::Ref<eng::Text> Counter;
    eng::Ref<eng::Image> FillAreaTimeBar;
    eng::Ref<CameraShake> CS;
    eng::Ref<StatisticManager> SM;
    eng::Ref<eng::Animator> WinPanel;
    int ZoneCounter = 0;
    int Language = 0;
    eng::AudioClip CaptureSFX; // a zone is taken and the next one appears; the last one wins instead
    eng::Ref<eng::AudioSource> SFX_Source;

    static constexpr int kWaveSeconds = 60;
    static constexpr int kLastWave = 5;
    static constexpr int kMatchSeconds = 300;
    static constexpr int kZonesToWin = 3;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<GameModesContoller>& ops);
    void OnCreate() override;

    // A capture zone is full.
    void ZoneCaptured();

    // Where the n-th zombie spawned at one point stands, from the point: a
    // fixed spiral that stays inside the point's clear ground, so that a wave
    // never stacks bodies on one spot (the physics cannot part coincident
    // circles). The first one stands on the point itself.
    static eng::Vec2 SpawnOffset(int n);
    static constexpr int kSpiralPlaces = 10;
    static constexpr float kSpiralRadius = 0.9f;

  private:
    // The timelines Waves_Mode, KillForTime_Mode and ZoneCapture_Mode: one step a second.
    eng::Sequence EverySecond(void (GameModesContoller::*step)());
    void CountDown();
    void WavesStep();
    void KillForTimeStep();
    void ZoneCaptureStep();

    void SpawnerWaves();
    void SpawnerZones();
    void SpawnerZoneZombie();
    void Win();

    bool Running() const; // the player is alive and the match is not paused
    eng::Refs<eng::GameObject>* MapSpawners();
    eng::Refs<eng::GameObject>* MapZoneSpawners();
    int DrawSpawnPoint(); // an index into the map's spawn points, -1 when it has none
    std::optional<eng::Vec3> SpawnPlace(int point); // none for an unset point
    void SpawnZombie(eng::Templates& from);
    void SpawnBoss();
    void SetClockBar(int scale);

    std::vector<int> spawnedAt_; // zombies spawned so far at each spawn point of the map
};
