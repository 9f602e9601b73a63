// The three maps as a player meets them: the start, the zombie spawn points and the capture-zone
// places stand on open ground, inside the walls, and everything solid is tagged as an obstacle;
// wherever the player can walk, the view never runs past the map's scenery into the empty
// background. Read straight from the scene data, so a moved prop that swallows a spawn point or a
// trimmed border fails here.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string kAssets = ZS_TEST_FIXTURES "/../../Assets/";
const std::string kMapFolder = kAssets + "Scenes/Game/";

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
    bool border = false; // one of the walls round the map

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

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

json readJson(const std::string& path) {
    return json::parse(readText(path), nullptr, true, true);
}

const json* findObject(const json& objects, const std::string& name) {
    for (const json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const json* found = findObject(o["children"], name)) return found;
    }
    return nullptr;
}

const json* findComponent(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

Map loadMap(const std::string& file) {
    Map map{file, readJson(kMapFolder + file)["objects"][0], {}};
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
                        0,
                        std::string(group) == "Bounds"};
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

struct Rect {
    double minX, minY, maxX, maxY;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "[" << r.minX << ", " << r.maxX << "] x [" << r.minY << ", " << r.maxY << "]";
}

// Where the player's centre can get to: a flood fill from the start over the ground that the
// border walls leave the body room on. Props only ever take ground away, so they are left out.
// Fails (returns nothing) if the fill runs out past the walls.
std::optional<Rect> reachableExtent(const Map& map, double playerRadius) {
    constexpr double kStep = 0.1, kLimit = 60;
    constexpr int kCells = static_cast<int>(2 * kLimit / kStep);
    std::vector<Solid> walls;
    std::copy_if(map.solids.begin(), map.solids.end(), std::back_inserter(walls),
                 [](const Solid& s) { return s.border; });
    auto centre = [&](int i) { return -kLimit + (i + 0.5) * kStep; };
    auto open = [&](int i, int j) {
        return std::all_of(walls.begin(), walls.end(), [&](const Solid& w) {
            return w.distanceTo(centre(i), centre(j)) >= playerRadius;
        });
    };
    const json& start = (*map.child("PlayerSpawn"))["position"];
    const int si = static_cast<int>((start[0].get<double>() + kLimit) / kStep);
    const int sj = static_cast<int>((start[1].get<double>() + kLimit) / kStep);
    std::vector<char> seen(kCells * kCells, 0);
    std::vector<std::pair<int, int>> todo{{si, sj}};
    seen[si * kCells + sj] = 1;
    Rect r{centre(si), centre(sj), centre(si), centre(sj)};
    while (!todo.empty()) {
        const auto [i, j] = todo.back();
        todo.pop_back();
        r = {std::min(r.minX, centre(i)), std::min(r.minY, centre(j)), std::max(r.maxX, centre(i)),
             std::max(r.maxY, centre(j))};
        for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int ni = i + di, nj = j + dj;
            if (ni < 0 || nj < 0 || ni >= kCells || nj >= kCells) return std::nullopt;
            if (seen[ni * kCells + nj] || !open(ni, nj)) continue;
            seen[ni * kCells + nj] = 1;
            todo.push_back({ni, nj});
        }
    }
    // A centre anywhere in a reached cell counts as reached.
    return Rect{r.minX - kStep, r.minY - kStep, r.maxX + kStep, r.maxY + kStep};
}

// A sprite picture's size in world units, its pivot and whether it paints every pixel: our ground
// art starts with a filled rectangle as large as the picture.
struct Picture {
    double width, height, pivotX, pivotY;
    bool opaque;
};

std::optional<double> svgAttribute(const std::string& tag, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return std::nullopt;
    return std::stod(tag.substr(at + key.size()));
}

Picture loadPicture(const std::string& sprite) {
    const std::string svg = readText(kAssets + "Art/" + sprite + ".svg");
    const size_t rootStart = svg.find("<svg"), rootEnd = svg.find('>', rootStart);
    const std::string root = svg.substr(rootStart, rootEnd - rootStart);
    const double w = svgAttribute(root, "width").value_or(0), h = svgAttribute(root, "height").value_or(0);
    const double ppu = svgAttribute(root, "zs:ppu").value_or(128);
    Picture p{w / ppu, h / ppu, 0.5, 0.5, false};
    if (const size_t at = root.find(" zs:pivot=\""); at != std::string::npos)
        std::istringstream(root.substr(at + 11)) >> p.pivotX >> p.pivotY;
    size_t first = rootEnd + 1;
    while ((first = svg.find('<', first)) != std::string::npos && svg.compare(first, 4, "<!--") == 0)
        first = svg.find("-->", first) + 3;
    const std::string shape = svg.substr(first, svg.find('>', first) - first);
    p.opaque = shape.rfind("<rect ", 0) == 0 && svgAttribute(shape, "width") == w &&
               svgAttribute(shape, "height") == h && svgAttribute(shape, "x").value_or(0) == 0 &&
               svgAttribute(shape, "y").value_or(0) == 0 && shape.find("opacity") == std::string::npos &&
               shape.find(" fill=\"#") != std::string::npos;
    return p;
}

// The world rectangles that opaque sprites of the map paint, turned a quarter at most.
std::vector<Rect> opaqueScenery(const json& object, double parentX, double parentY) {
    std::vector<Rect> out;
    const double x = parentX + object.value("position", json::array({0, 0}))[0].get<double>();
    const double y = parentY + object.value("position", json::array({0, 0}))[1].get<double>();
    const double rotation = object.value("rotation", 0.0);
    const bool square = std::fmod(std::abs(rotation), 90.0) == 0;
    const bool turned = square && std::fmod(std::abs(rotation), 180.0) == 90;
    if (object.contains("components"))
        for (const json& c : object["components"]) {
            if (c["type"] != "SpriteRenderer" || !square) continue;
            const Picture p = loadPicture(c["sprite"]);
            if (!p.opaque) continue;
            double w = p.width, h = p.height;
            if (c.contains("size") && c["size"][0].get<double>() > 0) {
                w = c["size"][0];
                h = c["size"][1];
            }
            // The pivot as an offset of the picture's middle, turned with the sprite.
            double ox = (0.5 - p.pivotX) * w, oy = (p.pivotY - 0.5) * h;
            const double a = rotation * M_PI / 180.0;
            const double cs = std::round(std::cos(a)), sn = std::round(std::sin(a));
            const double rx = ox * cs - oy * sn, ry = ox * sn + oy * cs;
            if (turned) std::swap(w, h);
            out.push_back({x + rx - w / 2, y + ry - h / 2, x + rx + w / 2, y + ry + h / 2});
        }
    if (object.contains("children"))
        for (const json& child : object["children"]) {
            std::vector<Rect> more = opaqueScenery(child, x, y);
            out.insert(out.end(), more.begin(), more.end());
        }
    return out;
}

// The first point of `area` that none of `cover` paints, if any: every cell between the edges of
// the rectangles is tested at its middle, so slivers of any width are found.
std::optional<std::pair<double, double>> firstUncovered(const Rect& area, const std::vector<Rect>& cover) {
    std::vector<double> xs{area.minX, area.maxX}, ys{area.minY, area.maxY};
    for (const Rect& r : cover) {
        for (double v : {r.minX, r.maxX})
            if (v > area.minX && v < area.maxX) xs.push_back(v);
        for (double v : {r.minY, r.maxY})
            if (v > area.minY && v < area.maxY) ys.push_back(v);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            const double px = (xs[i] + xs[i + 1]) / 2, py = (ys[j] + ys[j + 1]) / 2;
            if (xs[i + 1] - xs[i] < 1e-9 || ys[j + 1] - ys[j] < 1e-9) continue;
            if (std::none_of(cover.begin(), cover.end(), [&](const Rect& r) {
                    return px >= r.minX && px <= r.maxX && py >= r.minY && py <= r.maxY;
                }))
                return std::pair{px, py};
        }
    return std::nullopt;
}

// The widest screen the game is laid out for: a 2400 x 1080 phone held sideways.
constexpr double kWidestAspect = 2400.0 / 1080.0;
// The strongest camera shake, a barrel's or a grenade's blast, moves the view this far either way.
constexpr double kStrongestShake = 0.3;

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

TEST_P(MapLayout, SceneryFillsTheWidestViewWhereverThePlayerStands) {
    const Map map = loadMap(GetParam());
    const json game = readJson(kAssets + "Scenes/scene1.json")["objects"];
    const json* rig = findObject(game, "CameraRig");
    const json* camera = findObject(game, "Main Camera");
    ASSERT_TRUE(rig && camera);
    const json& lookAhead = (*findComponent(*rig, "CameraFollow2D"))["offset"];
    const double viewHalfHeight = (*findComponent(*camera, "Camera"))["orthographicSize"];
    const double viewHalfWidth = viewHalfHeight * kWidestAspect;
    const json player = readJson(kMapFolder + "Player.json")["objects"][0];
    const double playerRadius = (*findComponent(player, "CircleCollider"))["radius"];

    const std::optional<Rect> reach = reachableExtent(map, playerRadius);
    ASSERT_TRUE(reach) << "the player can walk off the map";
    // The camera eases towards the point ahead of the player, so it never passes the look-ahead
    // of the farthest place the player reaches; a shake moves it a little further.
    const double aheadX = std::abs(lookAhead[0].get<double>()) + kStrongestShake;
    const double aheadY = std::abs(lookAhead[1].get<double>()) + kStrongestShake;
    const Rect seen{reach->minX - aheadX - viewHalfWidth, reach->minY - aheadY - viewHalfHeight,
                    reach->maxX + aheadX + viewHalfWidth, reach->maxY + aheadY + viewHalfHeight};

    const std::vector<Rect> scenery = opaqueScenery(map.root, 0, 0);
    const auto hole = firstUncovered(seen, scenery);
    EXPECT_FALSE(hole) << "the background shows at (" << hole->first << ", " << hole->second
                       << "); the player reaches " << *reach << " and the view takes in " << seen;
}

TEST_P(MapLayout, NoCaptureZoneStartsUnderAThumb) {
    // At the start the view stands on the look-ahead point of the player's start; a ring that comes
    // up under a stick is hidden by the thumb on it. The ring's middle, with a unit round it, has to
    // stay clear of both sticks at their largest, on every screen from 4:3 to 21:9 (the canvas keeps
    // its 1920 x 1080 whole, so the sticks keep to the corners). A ring whose middle is off the
    // screen is found by the zone arrow, as long as what shows of it is not under a stick.
    const Map map = loadMap(GetParam());
    const json game = readJson(kAssets + "Scenes/scene1.json")["objects"];
    const json& lookAhead = (*findComponent(*findObject(game, "CameraRig"), "CameraFollow2D"))["offset"];
    const double viewHalfHeight =
        (*findComponent(*findObject(game, "Main Camera"), "Camera"))["orthographicSize"];
    const json hud = readJson(kMapFolder + "Hud.json")["objects"];
    const json& reference = (*findComponent(*findObject(hud, "Canvas"), "Canvas"))["referenceResolution"];
    const json& stickSizes = (*findComponent(*findObject(hud, "HUD"), "TouchControls"))["Sizes"];
    const double largest = *std::max_element(stickSizes.begin(), stickSizes.end());
    const json zone = readJson(kMapFolder + "Zones.json")["templates"][0];
    const double zoneRadius = (*findComponent(zone, "CircleCollider"))["radius"];
    const json& start = (*map.child("PlayerSpawn"))["position"];
    const double viewX = start[0].get<double>() + std::abs(lookAhead[0].get<double>());
    const double viewY = start[1].get<double>() + lookAhead[1].get<double>();

    for (const auto& [width, height] :
         {std::pair{1440, 1080}, {1920, 1200}, {1920, 1080}, {2340, 1080}, {2400, 1080}, {2520, 1080}}) {
        const double canvasScale =
            std::min(width / reference[0].get<double>(), height / reference[1].get<double>());
        const double pixelsPerUnit = height / (2 * viewHalfHeight);
        for (const char* name : {"MoveStick", "AimStick"}) {
            const json& rect = (*findComponent(*findObject(hud, name), "RectTransform"));
            const double stickX = rect["anchorMin"][0].get<double>() * width +
                                  rect["anchoredPosition"][0].get<double>() * canvasScale;
            const double stickY = rect["anchoredPosition"][1].get<double>() * canvasScale;
            const double stickRadius = rect["sizeDelta"][0].get<double>() / 2 * largest * canvasScale;
            for (const json& z : (*map.child("ZonePoints"))["children"]) {
                const double x = width / 2.0 + (z["position"][0].get<double>() - viewX) * pixelsPerUnit;
                const double y = height / 2.0 + (z["position"][1].get<double>() - viewY) * pixelsPerUnit;
                EXPECT_GE(std::hypot(x - stickX, y - stickY), stickRadius + pixelsPerUnit)
                    << z["name"] << " lies under the " << name << " at " << width << " x " << height
                    << " (its middle at " << x << ", " << y << " px from the bottom left; a ring of "
                    << zoneRadius * pixelsPerUnit << " px)";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapLayout,
                         ::testing::Values("MapValley.json", "MapVillage.json", "MapDacha.json"),
                         [](const auto& info) {
                             return std::string(info.param).substr(0, std::string(info.param).size() - 5);
                         });

} // namespace
