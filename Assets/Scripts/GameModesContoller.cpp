#include "GameModesContoller.h"

#include "CameraShake.h"
#include "GameObject.h"
#include "GameText.h"
#include "Profile.h"
#include "Random.h"
#include "StatisticManager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

struct WaveRow {
    int simple, strong, shooting, boss;
};
constexpr WaveRow kWaves[] = {
    {20, 5, 0, 0}, {0, 20, 5, 0}, {0, 0, 0, 1}, {5, 15, 5, 0}, {0, 0, 10, 2},
};

constexpr int kSpawnEverySeconds = 3;
constexpr int kZoneTemplates = 3;
constexpr int kZonePositions = 4;

} // namespace

void GameModesContoller::DeclareFields(eng::FieldVisitor& f) {
    f("SimpleZombies", SimpleZombies);
    f("StrongZombies", StrongZombies);
    f("ShootingZombies", ShootingZombies);
    f("Zones", Zones);
    f("AllZombies", AllZombies);
    f.Optional("GreenBoss", GreenBoss);
    f.Optional("MapValley", MapValley);
    f.Optional("MapVillage", MapVillage);
    f.Optional("MapDacha", MapDacha);
    f.Optional("ArrowToZone", ArrowToZone);
    f("Spawners1", Spawners1);
    f("Spawners2", Spawners2);
    f("Spawners3", Spawners3);
    f("ZoneSpawners1", ZoneSpawners1);
    f("ZoneSpawners2", ZoneSpawners2);
    f("ZoneSpawners3", ZoneSpawners3);
    f("ChoosedMap", ChoosedMap);
    f("ChoosedMode", ChoosedMode);
    f("Timer", Timer);
    f("Wave", Wave);
    f("MaxSimpleZombie", MaxSimpleZombie);
    f("MaxStrongZombie", MaxStrongZombie);
    f("MaxShootingZombie", MaxShootingZombie);
    f("MaxGreenBoss", MaxGreenBoss);
    f.Optional("Counter", Counter);
    f.Optional("FillAreaTimeBar", FillAreaTimeBar);
    f.Optional("CS", CS);
    f("SM", SM);
    f.Optional("WinPanel", WinPanel);
    f("ZoneCounter", ZoneCounter);
    f("CaptureSFX", CaptureSFX);
    f.Optional("SFX_Source", SFX_Source);
    f.LookOnly("Language", Language);
}

void GameModesContoller::DeclareOperations(eng::OperationList<GameModesContoller>& ops) {
    ops("ZoneCaptured", &GameModesContoller::ZoneCaptured);
}

void GameModesContoller::OnCreate() {
    Language = Prefs().GetInt("Language");
    ChoosedMap = Prefs().GetInt("Map");
    ChoosedMode = Prefs().GetInt("Mode");

    if (ChoosedMode == 0) {
        Timer = kWaveSeconds;
        Wave = 1;
        if (ArrowToZone) ArrowToZone->SetActive(false);
        StartSequence("Waves_Mode", EverySecond(&GameModesContoller::WavesStep));
        SpawnerWaves();
    } else if (ChoosedMode == 1) {
        Timer = kMatchSeconds;
        if (ArrowToZone) ArrowToZone->SetActive(false);
        if (Counter) Counter->gameObject().SetActive(false);
        StartSequence("KillForTime_Mode", EverySecond(&GameModesContoller::KillForTimeStep));
    } else if (ChoosedMode == 2) {
        Timer = kMatchSeconds;
        if (ArrowToZone) ArrowToZone->SetActive(true);
        if (Counter) Counter->gameObject().SetActive(false);
        SpawnerZones();
        StartSequence("ZoneCapture_Mode", EverySecond(&GameModesContoller::ZoneCaptureStep));
    }

    // Only the chosen map stays; a map index that matches none hides nothing.
    eng::Ref<eng::GameObject>* maps[] = {&MapValley, &MapVillage, &MapDacha};
    if (ChoosedMap >= 0 && ChoosedMap < 3)
        for (int i = 0; i < 3; ++i)
            if (i != ChoosedMap && *maps[i]) (*maps[i])->SetActive(false);
}

bool GameModesContoller::Running() const {
    return SM && !SM->Die && !SM->Paused;
}

void GameModesContoller::SetClockBar(int scale) {
    if (FillAreaTimeBar)
        FillAreaTimeBar->SetFillAmount(static_cast<float>(Timer) / static_cast<float>(scale));
}

// Every mode timeline: its step at once, then once a second for the whole match.
eng::Sequence GameModesContoller::EverySecond(void (GameModesContoller::*step)()) {
    for (;;) {
        (this->*step)();
        co_await eng::WaitForSeconds(1);
    }
}

// The race and capture clocks: one second off while the match runs, until 0.
void GameModesContoller::CountDown() {
    if (Timer != 0 && Running()) {
        Timer -= 1;
        SetClockBar(kMatchSeconds);
    }
}

void GameModesContoller::WavesStep() {
    if (!(Timer > 0 && Wave <= kLastWave && Running())) return;
    Timer -= 1;
    SetClockBar(kWaveSeconds);
    Language = Prefs().GetInt("Language");
    if (Counter)
        Counter->SetText(
            GameText::Fill(GameText::Say(Services(), Language, "hud.wave"), "wave", std::to_string(Wave)));
    if (Timer == 0 && Wave < kLastWave) {
        Timer = kWaveSeconds;
        Wave += 1;
        SpawnerWaves();
    } else if (Timer == 0) {
        // The last wave's clock has run out with the player standing.
        Win();
    }
}

void GameModesContoller::KillForTimeStep() {
    CountDown();
    if (Timer % kSpawnEverySeconds == 0 && Running()) {
        // A kind of zombie first; kind 3 spends a spawn point draw and spawns nothing.
        int kind = Rand().Range(0, 4);
        eng::Templates* lists[] = {&SimpleZombies, &StrongZombies, &ShootingZombies};
        if (kind < 3)
            SpawnZombie(*lists[kind]);
        else
            DrawSpawnPoint();
    }
    if (Timer <= 0 && Running()) Win();
}

void GameModesContoller::ZoneCaptureStep() {
    // Once the clock is out (0 is a multiple of 3) a zombie comes every second.
    CountDown();
    if (Timer % kSpawnEverySeconds == 0 && Running()) SpawnerZoneZombie();
}

eng::Refs<eng::GameObject>* GameModesContoller::MapSpawners() {
    eng::Refs<eng::GameObject>* lists[] = {&Spawners1, &Spawners2, &Spawners3};
    return ChoosedMap >= 0 && ChoosedMap < 3 ? lists[ChoosedMap] : nullptr;
}

eng::Refs<eng::GameObject>* GameModesContoller::MapZoneSpawners() {
    eng::Refs<eng::GameObject>* lists[] = {&ZoneSpawners1, &ZoneSpawners2, &ZoneSpawners3};
    return ChoosedMap >= 0 && ChoosedMap < 3 ? lists[ChoosedMap] : nullptr;
}

int GameModesContoller::DrawSpawnPoint() {
    eng::Refs<eng::GameObject>* points = MapSpawners();
    if (!points || points->empty()) return -1;
    return Rand().Range(0, static_cast<int>(points->size()));
}

eng::Vec2 GameModesContoller::SpawnOffset(int n) {
    // Sunflower seeds: each place a golden angle round from the one before and
    // further out, so that neighbours keep about half a unit apart.
    constexpr float kGoldenAngle = 137.50776f;
    const int place = n % kSpiralPlaces;
    if (place == 0) return {0, 0};
    const float radius = kSpiralRadius * std::sqrt(static_cast<float>(place + 2) / (kSpiralPlaces + 1));
    return eng::Rotate({radius, 0}, place * kGoldenAngle);
}

// The spawn point's position, moved along the spiral by the zombies spawned there before.
std::optional<eng::Vec3> GameModesContoller::SpawnPlace(int point) {
    eng::Refs<eng::GameObject>& points = *MapSpawners();
    if (!points[point]) return std::nullopt;
    spawnedAt_.resize(points.size());
    const eng::Vec2 offset = SpawnOffset(spawnedAt_[point]++);
    const eng::Vec3 at = points[point]->Position();
    return eng::Vec3{at.x + offset.x, at.y + offset.y, at.z};
}

// Spawn point first, then the template: the order of the two draws matters.
void GameModesContoller::SpawnZombie(eng::Templates& from) {
    const int point = DrawSpawnPoint();
    const int index = Rand().Range(0, static_cast<int>(from.size()));
    if (point < 0 || from.empty()) return;
    if (std::optional<eng::Vec3> at = SpawnPlace(point)) Instantiate(from[index], *at, 0);
}

void GameModesContoller::SpawnBoss() {
    if (const int point = DrawSpawnPoint(); point >= 0)
        if (std::optional<eng::Vec3> at = SpawnPlace(point)) Instantiate(GreenBoss, *at, 0);
}

void GameModesContoller::SpawnerWaves() {
    if (Wave >= 1 && Wave <= kLastWave) {
        const WaveRow& row = kWaves[Wave - 1];
        MaxSimpleZombie = row.simple;
        MaxStrongZombie = row.strong;
        MaxShootingZombie = row.shooting;
        MaxGreenBoss = row.boss;
    }
    for (int i = 0; i < MaxSimpleZombie; ++i) SpawnZombie(SimpleZombies);
    for (int i = 0; i < MaxStrongZombie; ++i) SpawnZombie(StrongZombies);
    for (int i = 0; i < MaxShootingZombie; ++i) SpawnZombie(ShootingZombies);
    for (int i = 0; i < MaxGreenBoss; ++i) SpawnBoss();
}

void GameModesContoller::SpawnerZoneZombie() {
    SpawnZombie(AllZombies);
}

void GameModesContoller::SpawnerZones() {
    if (ZoneCounter > kZonesToWin - 1 || (SM && SM->Die)) return;
    eng::Refs<eng::GameObject>* positions = MapZoneSpawners();
    // Fixed ranges of 3 templates and 4 positions, narrowed only when the
    // scene holds fewer, so that a short list is never read past its end.
    int templates = std::min(kZoneTemplates, static_cast<int>(Zones.size()));
    int places = std::min(kZonePositions, positions ? static_cast<int>(positions->size()) : 0);
    if (templates == 0 || places == 0) return;
    int templ = Rand().Range(0, templates);
    int place = Rand().Range(0, places);
    if (eng::GameObject* at = (*positions)[place].get()) Instantiate(Zones[templ], at->Position(), 0);
}

void GameModesContoller::ZoneCaptured() {
    ZoneCounter += 1;
    if (CS) CS->TriggerShake(0.1f, 0.1f);
    if (ZoneCounter < kZonesToWin) {
        if (SFX_Source && !CaptureSFX.Empty()) {
            SFX_Source->SetClip(CaptureSFX);
            SFX_Source->Play();
        }
        SpawnerZones();
    } else if (!(SM && SM->Die))
        Win();
}

void GameModesContoller::Win() {
    // A lost or already won match has its result panel: no second one over it.
    if (SM && SM->MatchOver()) return;
    if (WinPanel) WinPanel->SetBool("Active", true);
    if (SM) SM->Win();
}

ZS_REGISTER_COMPONENT(GameModesContoller);
