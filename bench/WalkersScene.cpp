/*
 * Turns two text files into a scene of tiles and walkers, and condenses the walkers' state into
 * one number. walkersFiles parses and checks both files once; its result goes to buildWalkersLevel
 * and then addWalkers, which both use the row count to flip y and so must be given the same files.
 * Each runs the scene's creation before returning. The walker pointers handed back refer to
 * components of that scene and go to walkersHash after stepping. Bad input ends the program with
 * exit code 2.
 */
#include "WalkersScene.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "level/CollisionLayers.h"
#include "platform/Layers.h"

namespace ledge::bench {

namespace {

std::string sceneFile(const char* name) { return std::string(LEDGE_SHARED_DIR) + "/bench/" + name; }

[[noreturn]] void fail(const std::string& file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what);
    std::exit(2);
}

std::vector<std::string> readLevel(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail(path, 0, "cannot open the level file");
    std::vector<std::string> rows;
    std::string row;
    while (std::getline(in, row)) {
        // getline leaves the carriage return of a CRLF file, which would otherwise fail the
        // character check below.
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (row.empty()) continue;
        // The first row sets the width; equal lengths let later code index each row up to width().
        if (!rows.empty() && row.size() != rows.front().size())
            fail(path, static_cast<int>(rows.size()) + 1, "row of another length");
        for (char c : row)
            if (c != '#' && c != '.')
                fail(path, static_cast<int>(rows.size()) + 1, "character other than '#' or '.'");
        rows.push_back(row);
    }
    if (rows.empty()) fail(path, 0, "empty level");
    return rows;
}

std::vector<WalkerSpawn> readSpawns(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail(path, 0, "cannot open the spawn file");
    std::vector<WalkerSpawn> spawns;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Blank lines are skipped after being counted, so reported numbers match the file.
        if (line.empty() || line == "\r") continue;
        std::istringstream fields(line);
        WalkerSpawn s;
        if (!(fields >> s.x >> s.y >> s.direction) || (s.direction != 1 && s.direction != -1))
            fail(path, number, "expected 'x y dir' with dir 1 or -1");
        spawns.push_back(s);
    }
    return spawns;
}

// Takes the low byte first by shifting, so the result does not depend on the machine's byte order.
void mix(std::uint64_t& h, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        h ^= (v >> (8 * i)) & 0xffu;
        h *= 1099511628211ull;
    }
}

} // namespace

const WalkersFiles& walkersFiles() {
    static const WalkersFiles files = [] {
        WalkersFiles f;
        f.rows = readLevel(sceneFile("walkers-level.txt"));
        f.spawns = readSpawns(sceneFile("walkers-spawns.txt"));
        return f;
    }();
    return files;
}

TilemapCollider& buildWalkersLevel(Scene& scene, const WalkersFiles& files) {
    GameObject& o = scene.createObject("tiles");
    o.layer = Layer::Solid;
    auto& map = o.addComponent<TilemapCollider>();
    map.cellSize = {kWalkerTile, kWalkerTile};
    map.resize(files.width(), files.height());
    // Row 0 is the top of the file but the highest cell: in a level of 10 rows it goes to y = 9,
    // and row 9 to y = 0.
    for (int r = 0; r < files.height(); ++r) {
        const std::string& row = files.rows[static_cast<std::size_t>(r)];
        for (int x = 0; x < files.width(); ++x)
            if (row[static_cast<std::size_t>(x)] == '#') map.setCell(x, files.height() - 1 - r, true);
    }
    scene.runCreation();
    return map;
}

std::vector<Walker*> addWalkers(Scene& scene, const WalkersFiles& files, int count) {
    if (count > static_cast<int>(files.spawns.size())) {
        std::fprintf(stderr, "walkers-spawns.txt: %d characters asked for, %zu in the file\n", count,
                     files.spawns.size());
        std::exit(2);
    }
    const float levelTop = kWalkerTile * static_cast<float>(files.height());
    std::vector<Walker*> walkers;
    walkers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const WalkerSpawn& s = files.spawns[static_cast<std::size_t>(i)];
        GameObject& o = scene.createObject("walker");
        o.layer = Layer::Default; // not in its solid_layer: characters pass through each other
        o.setPosition(Vec2{s.x, levelTop - s.y});
        o.addComponent<BoxCollider>().size = {kWalkerWidth, kWalkerHeight};
        Walker& w = o.addComponent<Walker>();
        w.solid_layer = layerBit(Layer::Solid);
        w.direction = s.direction;
        walkers.push_back(&w);
    }
    scene.runCreation();
    return walkers;
}

std::uint64_t walkersHash(const std::vector<Walker*>& walkers) {
    std::uint64_t h = 14695981039346656037ull;
    for (const Walker* w : walkers) {
        Vec3 p = w->gameObject().position();
        // Hashes bit patterns, not values, so even 0.0 and -0.0 differ; the walkers' order counts
        // too.
        for (float f : {p.x, p.y, w->Speed.x, w->Speed.y, w->movementCounter.x, w->movementCounter.y})
            mix(h, std::bit_cast<std::uint32_t>(f));
        mix(h, static_cast<std::uint32_t>(w->direction));
    }
    return h;
}

} // namespace ledge::bench
