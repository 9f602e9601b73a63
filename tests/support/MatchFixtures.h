/*
 * Composes one JSON document in memory and returns it as text that a scene loader can read, such
 * as TestWorld::Load. The controller's entry refers to the other objects and templates by name, so
 * a name written there has to match one that is added further down. The options set how many zones
 * and points there are and which optional parts appear. SpawnPoint and ZonePosition place the
 * points in the scene, and a test can call them to work out the same coordinates.
 */
#pragma once
// A small match for the match-flow tests: the camera with the vitals, the
// match controller and the shake; a player; the zone arrow; three maps with
// their spawn points and zone positions; zombie and zone templates.
#include "TestWorld.h"

#include <nlohmann/json.hpp>
#include <string>

namespace test {

struct MatchSceneOptions {
    // This count feeds both the controller's list of zones and the templates themselves, which
    // keeps the two in step.
    int zoneTemplates = 3;
    int zonePositions = 4; // per map
    int spawnPoints = 4;   // per map
    float arrowSpeed = 5;
    bool controllerShakes = true; // off: the controller's draws are the only ones
    bool walker = false;          // a zombie with a body, "Walker", far from everything
    // By default 40 units below the row of spawn points and 80 below the row of zone positions.
    eng::Vec2 player{0, -60};
};

// Map m's spawn point k sits at (100 m + 10 k, -20), its zone position k at (100 m + 10 k, 20).
inline eng::Vec2 SpawnPoint(int map, int k) {
    // Point 3 of map 2 is at (230, -20). Up to ten points per map stay apart from the next map's;
    // an eleventh (k = 10) would land on point 0 of the next one.
    return {100.0f * map + 10.0f * k, -20};
}
// Has the same x as the spawn point with the same numbers, 40 units above it.
inline eng::Vec2 ZonePosition(int map, int k) {
    return {100.0f * map + 10.0f * k, 20};
}

inline std::string MatchScene(const MatchSceneOptions& o = {}) {
    using nlohmann::json;
    const char* mapNames[] = {"MapValley", "MapVillage", "MapDacha"};
    // Maps are collected apart from the other objects because the loop that builds them also
    // completes the controller's entry, which must be finished before the camera takes its copy.
    json maps = json::array();
    json gmc = {{"type", "GameModesContoller"},
                {"SimpleZombies", {"SimpleA", "SimpleB"}},
                {"StrongZombies", {"Strong"}},
                {"ShootingZombies", {"Shooting"}},
                {"AllZombies", {"SimpleA", "Strong", "Shooting"}},
                {"GreenBoss", "Boss"},
                {"MapValley", "MapValley"},
                {"MapVillage", "MapVillage"},
                {"MapDacha", "MapDacha"},
                {"ArrowToZone", "Arrow"},
                {"Counter", "WaveCounter"},
                {"FillAreaTimeBar", "ClockBar"},
                {"CS", "Main Camera"},
                {"SM", "Main Camera"},
                {"WinPanel", "WinPanel"}};
    json zones = json::array();
    // Only the controller's reference goes; the camera keeps its CameraShake component.
    if (!o.controllerShakes) gmc.erase("CS");
    for (int i = 0; i < o.zoneTemplates; ++i) zones.push_back("Zone" + std::to_string(i));
    gmc["Zones"] = zones;
    // Object names count maps from 0 but the controller's keys count from 1: map 0 holds S0_0,
    // S0_1 and so on, and they are listed under Spawners1 and ZoneSpawners1.
    for (int m = 0; m < 3; ++m) {
        json children = json::array(), spawners = json::array(), zonePoints = json::array();
        for (int k = 0; k < o.spawnPoints; ++k) {
            std::string name = "S" + std::to_string(m) + "_" + std::to_string(k);
            children.push_back({{"name", name}, {"position", {SpawnPoint(m, k).x, SpawnPoint(m, k).y}}});
            spawners.push_back(name);
        }
        for (int k = 0; k < o.zonePositions; ++k) {
            std::string name = "Z" + std::to_string(m) + "_" + std::to_string(k);
            children.push_back({{"name", name}, {"position", {ZonePosition(m, k).x, ZonePosition(m, k).y}}});
            zonePoints.push_back(name);
        }
        maps.push_back({{"name", mapNames[m]}, {"children", children}});
        gmc["Spawners" + std::to_string(m + 1)] = spawners;
        gmc["ZoneSpawners" + std::to_string(m + 1)] = zonePoints;
    }

    json objects = json::array();
    // The controller's entry is copied into the camera here, so a later change to `gmc` would not
    // reach the scene.
    objects.push_back({{"name", "Main Camera"},
                       {"tag", "MainCamera"},
                       {"position", {0, 0, -10}},
                       {"components",
                        {{{"type", "StatisticManager"}, {"_settingsPanel", "SettingsPanel"}},
                         gmc,
                         {{"type", "CameraShake"}}}}});
    objects.push_back(
        {{"name", "Player"},
         {"tag", "Player"},
         {"position", {o.player.x, o.player.y}},
         {"components",
          {{{"type", "Body"}, {"bodyType", "dynamic"}}, {{"type", "CircleCollider"}, {"radius", 0.45}}}}});
    objects.push_back(
        {{"name", "Arrow"},
         {"tag", "HelpArrow"},
         {"components", {{{"type", "ArrowToZone"}, {"Player", "Player"}, {"RotationSpeed", o.arrowSpeed}}}}});
    // The braces matter: a list of name and value pairs becomes an object, and the extra pair
    // around it makes an array of one component.
    objects.push_back({{"name", "WaveCounter"}, {"components", {{{"type", "Text"}}}}});
    objects.push_back(
        {{"name", "ClockBar"}, {"components", {{{"type", "Image"}, {"fillMethod", "horizontal"}}}}});
    objects.push_back({{"name", "WinPanel"},
                       {"components", {{{"type", "Animator"}, {"parameters", {{"Active", false}}}}}}});
    objects.push_back({{"name", "SettingsPanel"},
                       {"components", {{{"type", "Animator"}, {"parameters", {{"Active", false}}}}}}});
    // Stands about 51 units from the default player position and about 58 from the nearest spawn
    // point, with the same tag as the zombie templates.
    if (o.walker)
        objects.push_back(
            {{"name", "Walker"},
             {"tag", "Enemie"},
             {"position", {-50, -50}},
             {"components",
              {{{"type", "Body"}, {"bodyType", "dynamic"}}, {{"type", "CircleCollider"}, {"radius", 0.4}}}}});
    for (auto& m : maps) objects.push_back(m);

    // The names match those in the controller's zombie lists. These templates have a sprite but no
    // body or collider.
    json templates = json::array();
    for (const char* name : {"SimpleA", "SimpleB", "Strong", "Shooting", "Boss"})
        templates.push_back(
            {{"name", name}, {"tag", "Enemie"}, {"components", {{{"type", "SpriteRenderer"}}}}});
    // With radius 3, zones at neighbouring positions 10 units apart leave a gap of 4. The Filled
    // child starts with alpha 0, so it is fully transparent at first.
    for (int i = 0; i < o.zoneTemplates; ++i)
        templates.push_back(
            {{"name", "Zone" + std::to_string(i)},
             {"tag", "Zone"},
             {"components",
              {{{"type", "Zone"}, {"Filled", "Filled"}},
               {{"type", "CircleCollider"}, {"radius", 3}, {"isTrigger", true}}}},
             {"children",
              {{{"name", "Filled"},
                {"components", {{{"type", "SpriteRenderer"}, {"color", {0.2, 0.8, 0.3, 0}}}}}}}}});
    return json{{"objects", objects}, {"templates", templates}}.dump();
}

} // namespace test
