// levelgen: turns an ASCII map into a level file and its waypoints file.
//
// usage: levelgen <map.txt> <level.lua> <waypoints.lua> [data folder]
//
// The map begins with its legend, one symbol a line, and then "map" and the
// rows:
//   bg <picture>                    the level's background picture
//   <c> tile <tile>                 a tile of that kind (infos/tiles.lua)
//   <c> prop <prop> <tile> [group]  a prop of that name (infos/props.lua)
//                                   standing on a tile; a table and its seats
//                                   share a group
//   <c> deco <deco> <tile>          a decoration of that name (infos/decos.lua)
//                                   standing on a tile
//   <c> wp <kind> <tile>            a waypoint: basic, queue_spot, exits or
//                                   cutscene
//   <c> none                        no tile
// Lines beginning with "--" are comments; a blank in a row is a tile without a
// kind. Given a data folder, every tile, prop and decoration name must have its
// record there.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/vfs.h"
#include "core/write_lua.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"

namespace {

// The level's largest grid (its default size).
constexpr int kMaxWidth = 66;
constexpr int kMaxHeight = 48;

// The waypoint kinds in the order of the waypoints file.
constexpr std::array<const char*, 4> kWaypointKinds = {"basic", "queue_spot", "exits", "cutscene"};

struct Symbol {
    std::string tile;
    std::string prop;  // empty for no prop
    std::string group;
    std::string deco;  // empty for no decoration
    int waypointKind = -1;
};

struct Placed {
    std::string name;
    int x = 0;
    int y = 0;
    std::string group;
};

struct Level {
    std::string background;
    int width = 0;
    int height = 0;
    std::vector<std::string> tiles;  // row order, x + y * width
    std::vector<Placed> props;
    std::vector<Placed> decos;
    std::array<std::vector<Placed>, kWaypointKinds.size()> waypoints;
};

bool Fail(const std::string& where, int line, const std::string& why)
{
    std::fprintf(stderr, "levelgen: %s:%d: %s\n", where.c_str(), line, why.c_str());
    return false;
}

int WaypointKind(const std::string& name)
{
    for (size_t i = 0; i < kWaypointKinds.size(); ++i) {
        if (name == kWaypointKinds[i]) return static_cast<int>(i);
    }
    return -1;
}

// One legend line; false with a message when it is malformed.
bool ReadLegendLine(const std::string& path, int number, const std::string& line, std::map<char, Symbol>& legend,
                    Level& level)
{
    std::istringstream words(line);
    std::string first, what, name, tile, extra;
    words >> first >> what;
    if (first == "bg") {
        level.background = what;
        return true;
    }
    if (first.size() != 1) return Fail(path, number, "a legend symbol is one character: '" + first + "'");
    if (legend.count(first[0])) return Fail(path, number, std::string("symbol '") + first + "' given twice");
    Symbol symbol;
    if (what == "tile") {
        words >> symbol.tile;
    } else if (what == "prop") {
        words >> symbol.prop >> symbol.tile >> symbol.group;
        if (symbol.prop.empty()) return Fail(path, number, "a prop symbol needs a prop name");
    } else if (what == "deco") {
        words >> symbol.deco >> symbol.tile;
        if (symbol.deco.empty()) return Fail(path, number, "a deco symbol needs a decoration name");
    } else if (what == "wp") {
        words >> name >> symbol.tile;
        symbol.waypointKind = WaypointKind(name);
        if (symbol.waypointKind < 0) return Fail(path, number, "unknown waypoint kind '" + name + "'");
    } else if (what != "none") {
        return Fail(path, number, "a legend line is '<c> tile|prop|deco|wp|none ...': '" + line + "'");
    }
    if (what != "none" && symbol.tile.empty()) return Fail(path, number, "symbol '" + first + "' needs a tile");
    if (words >> extra) return Fail(path, number, "unexpected '" + extra + "'");
    legend[first[0]] = symbol;
    return true;
}

bool ReadMap(const std::string& path, Level& level)
{
    std::ifstream in(path);
    if (!in) return Fail(path, 0, "cannot open the map");
    std::map<char, Symbol> legend;
    legend[' '] = Symbol{};
    std::vector<std::string> rows;
    std::vector<int> rowLines;
    bool inMap = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inMap) {
            if (line.rfind("--", 0) == 0 || line.find_first_not_of(" \t") == std::string::npos) continue;
            if (line == "map") {
                inMap = true;
            } else if (!ReadLegendLine(path, number, line, legend, level)) {
                return false;
            }
            continue;
        }
        rows.push_back(line);
        rowLines.push_back(number);
    }
    if (!inMap) return Fail(path, 0, "no \"map\" line");
    // Trailing blank lines are not rows.
    while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) {
        rows.pop_back();
        rowLines.pop_back();
    }
    if (rows.empty()) return Fail(path, 0, "the map has no rows");
    size_t width = 0;
    for (const std::string& row : rows) width = std::max(width, row.size());
    if (width > kMaxWidth || rows.size() > kMaxHeight) {
        return Fail(path, 0,
                    "the map is " + std::to_string(width) + " x " + std::to_string(rows.size()) + ", at most " +
                        std::to_string(kMaxWidth) + " x " + std::to_string(kMaxHeight));
    }
    level.width = static_cast<int>(width);
    level.height = static_cast<int>(rows.size());
    level.tiles.assign(width * rows.size(), std::string());
    for (int y = 0; y < level.height; ++y) {
        // A short row ends in tiles without a kind.
        const std::string& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            const auto found = legend.find(row[static_cast<size_t>(x)]);
            if (found == legend.end()) {
                return Fail(path, rowLines[static_cast<size_t>(y)],
                            std::string("symbol '") + row[static_cast<size_t>(x)] + "' at column " +
                                std::to_string(x + 1) + " is not in the legend");
            }
            const Symbol& symbol = found->second;
            level.tiles[static_cast<size_t>(x + y * level.width)] = symbol.tile;
            if (!symbol.prop.empty()) level.props.push_back({symbol.prop, x, y, symbol.group});
            if (!symbol.deco.empty()) level.decos.push_back({symbol.deco, x, y, ""});
            if (symbol.waypointKind >= 0)
                level.waypoints[static_cast<size_t>(symbol.waypointKind)].push_back({"", x, y, ""});
        }
    }
    return true;
}

// Every tile, prop and decoration name must be a record of the data folder's tables.
bool CheckNames(const std::string& path, const Level& level)
{
    bool ok = true;
    std::map<std::string, bool> seen;
    for (const std::string& tile : level.tiles) {
        if (tile.empty() || seen.count("t" + tile)) continue;
        seen["t" + tile] = true;
        if (!hst::HSTTileData::Instance().Find(tile))
            ok = Fail(path, 0, "tile '" + tile + "' has no record in infos/tiles.lua");
    }
    for (const Placed& prop : level.props) {
        if (seen.count("p" + prop.name)) continue;
        seen["p" + prop.name] = true;
        if (!hst::HSTPropData::Instance().Find(prop.name)) {
            ok = Fail(path, 0, "prop '" + prop.name + "' has no record in infos/props.lua");
        }
    }
    for (const Placed& deco : level.decos) {
        if (seen.count("d" + deco.name)) continue;
        seen["d" + deco.name] = true;
        if (!hst::HSTDecoData::Instance().Find(deco.name)) {
            ok = Fail(path, 0, "decoration '" + deco.name + "' has no record in infos/decos.lua");
        }
    }
    return ok;
}

// The keys every object writes, as placed by the map: on its tile without an offset.
void WriteObjectKeys(script::WriteLua& out, const char* type, const Placed& placed)
{
    out.WriteString("Type", type);
    out.WriteString("Data", placed.name);
    out.WriteInt("x", placed.x);
    out.WriteInt("y", placed.y);
    out.WriteFloat("YOffset", 0.0f);
    out.WriteFloat("XOffset", 0.0f);
}

bool WriteLevel(const std::string& path, const Level& level)
{
    script::WriteLua out;
    if (!out.Open(path)) return false;
    out.BeginTable("HST");
    out.BeginTable("Config");
    out.WriteInt("Width", level.width);
    out.WriteInt("Height", level.height);
    out.WriteString("BG", level.background);
    out.EndTable();
    out.BeginTable("Tiles");
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const std::string& tile = level.tiles[static_cast<size_t>(x + y * level.width)];
            if (tile.empty()) continue;
            out.BeginTable(nullptr);
            out.WriteInt("x", x);
            out.WriteInt("y", y);
            out.WriteString("Data", tile);
            out.EndTable();
        }
    }
    out.EndTable();
    // What the objects' own SaveState writes: a prop its group first, a decoration the object's
    // keys only.
    out.BeginTable("Objs");
    for (const Placed& prop : level.props) {
        out.BeginTable(nullptr);
        out.WriteString("Group", prop.group);
        WriteObjectKeys(out, "PROP", prop);
        out.EndTable();
    }
    for (const Placed& deco : level.decos) {
        out.BeginTable(nullptr);
        WriteObjectKeys(out, "deco", deco);
        out.EndTable();
    }
    out.EndTable();
    out.EndTable(false);
    return out.Close();
}

bool WriteWaypoints(const std::string& path, const Level& level)
{
    script::WriteLua out;
    if (!out.Open(path)) return false;
    out.BeginTable("HST");
    for (size_t kind = 0; kind < kWaypointKinds.size(); ++kind) {
        out.BeginTable(kWaypointKinds[kind]);
        for (const Placed& point : level.waypoints[kind]) {
            out.BeginTable(nullptr);
            out.WriteString("Type", kWaypointKinds[kind]);
            out.WriteInt("x", point.x);
            out.WriteInt("y", point.y);
            out.EndTable();
        }
        out.EndTable();
    }
    out.EndTable(false);
    return out.Close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: levelgen <map.txt> <level.lua> "
                             "<waypoints.lua> [data folder]\n");
        return 2;
    }
    Level level;
    if (!ReadMap(argv[1], level)) return 1;
    if (argc == 5) {
        vfs::VFS::GetInstance().SetDataRoot(argv[4]);
        if (!CheckNames(argv[1], level)) return 1;
    }
    if (!WriteLevel(argv[2], level)) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!WriteWaypoints(argv[3], level)) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
