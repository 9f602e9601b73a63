// The three maps as a player meets them: the start, the zombie spawn points and the capture-zone
// places stand on open ground, inside the walls, and everything solid is tagged as an obstacle.
// Read straight from the scene data, so a moved prop that swallows a spawn point fails here.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string kMapFolder = ZS_TEST_FIXTURES "/../../Assets/Scenes/Game/";

// The match controller stands a wave on a spiral of this radius round a spawn point; a zombie's
// body is about this wide round its centre.
constexpr double kSpawnSpiralRadius = 0.9, kZombieRadius = 0.45, kPlayerRadius = 0.45;
// A capture zone is a circle of radius 3; most of it has to be ground the player can stand on.
constexpr double kZoneClearGround = 2.0;
// Inside the walls round the 40 x 28 ground.
constexpr double kHalfWidth = 19.5, kHalfHeight = 13.5;

struct Solid {
    std::string name;
    double x, y, angle; // angle in radians
    bool box;
    double radius, halfW, halfH;

    double distanceTo(double px, double py) const {
        const double dx = px - x, dy = py - y;
        if (!box) return std::hypot(dx, dy) - radius;
        const double c = std::cos(-angle), s = std::sin(-angle);
        const double lx = std::abs(dx * c - dy * s) - halfW, ly = std::abs(dx * s + dy * c) - halfH;
        return std::hypot(std::max(lx, 0.0), std::max(ly, 0.0)) + std::min(std::max(lx, ly), 0.0);
    }
};

struct Map {
    std::string file;
    json root;
    std::vector<Solid> solids;

    const json* child(const std::string& name) const {
        for (const json& c : root["children"])
            if (c.value("name", "") == name) return &c;
        return nullptr;
    }

    std::pair<double, std::string> clearance(double x, double y) const {
        std::pair<double, std::string> best{std::numeric_limits<double>::max(), ""};
        for (const Solid& s : solids) best = std::min(best, {s.distanceTo(x, y), s.name});
        return best;
    }
};

Map loadMap(const std::string& file) {
    std::ifstream in(kMapFolder + file);
    std::stringstream text;
    text << in.rdbuf();
    Map map{file, json::parse(text.str(), nullptr, true, true)["objects"][0], {}};
    for (const char* group : {"Props", "Bounds"}) {
        const json* g = map.child(group);
        if (!g) continue;
        for (const json& o : (*g)["children"]) {
            if (o.value("tag", "") != "Obstacle") continue;
            for (const json& c : o["components"]) {
                Solid s{o["name"],
                        o["position"][0],
                        o["position"][1],
                        o.value("rotation", 0.0) * M_PI / 180.0,
                        false,
                        0,
                        0,
                        0};
                if (c["type"] == "CircleCollider") {
                    s.radius = c["radius"];
                } else if (c["type"] == "BoxCollider") {
                    s.box = true;
                    s.halfW = c["size"][0].get<double>() / 2;
                    s.halfH = c["size"][1].get<double>() / 2;
                } else {
                    continue;
                }
                map.solids.push_back(s);
            }
        }
    }
    return map;
}

class MapLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(MapLayout, EverythingSolidIsAnObstacle) {
    const Map map = loadMap(GetParam());
    const json* props = map.child("Props");
    ASSERT_TRUE(props);
    int solids = 0;
    for (const json& o : (*props)["children"])
        for (const json& c : o["components"])
            if (c["type"] == "BoxCollider" || c["type"] == "CircleCollider") {
                EXPECT_EQ(o.value("tag", ""), "Obstacle") << o["name"] << " blocks without being an obstacle";
                EXPECT_FALSE(c.value("isTrigger", false)) << o["name"];
                ++solids;
            }
    EXPECT_GE(solids, 15) << "a map needs things to take cover behind";
}

TEST_P(MapLayout, StartSpawnPointsAndZonesStandOnOpenGround) {
    const Map map = loadMap(GetParam());
    struct Place {
        std::string name;
        double x, y, needed;
    };
    std::vector<Place> places;
    const json* start = map.child("PlayerSpawn");
    ASSERT_TRUE(start) << "no player start";
    places.push_back({"PlayerSpawn", (*start)["position"][0], (*start)["position"][1], kPlayerRadius + 1.0});
    const json* spawners = map.child("Spawners");
    const json* zones = map.child("ZonePoints");
    ASSERT_TRUE(spawners && zones);
    EXPECT_EQ((*spawners)["children"].size(), 8u);
    EXPECT_EQ((*zones)["children"].size(), 4u);
    for (const json& s : (*spawners)["children"])
        places.push_back({s["name"], s["position"][0], s["position"][1], kSpawnSpiralRadius + kZombieRadius});
    for (const json& z : (*zones)["children"])
        places.push_back({z["name"], z["position"][0], z["position"][1], kZoneClearGround});

    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_LE(std::abs(p.x), kHalfWidth);
        EXPECT_LE(std::abs(p.y), kHalfHeight);
        const auto [gap, nearest] = map.clearance(p.x, p.y);
        EXPECT_GE(gap, p.needed) << "too close to " << nearest;
    }
}

TEST_P(MapLayout, SpawnPointsAreAtTheEdges) {
    // Zombies come in from outside: every spawn point is nearer the wall than the middle.
    const Map map = loadMap(GetParam());
    for (const json& s : (*map.child("Spawners"))["children"]) {
        const double x = s["position"][0], y = s["position"][1];
        EXPECT_TRUE(std::abs(x) > kHalfWidth * 0.75 || std::abs(y) > kHalfHeight * 0.75) << s["name"];
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapLayout,
                         ::testing::Values("MapValley.json", "MapVillage.json", "MapDacha.json"),
                         [](const auto& info) {
                             return std::string(info.param).substr(0, std::string(info.param).size() - 5);
                         });

} // namespace
