/*
 * Reads the server's content directory into memory and makes zips of placeholder assets from it.
 * load comes first: it fills the game list, reel rules, notification text and asset member lists,
 * which the lookups and zip builders then read without a lock. locationZip and worldZip build an
 * archive on its first request and keep it in a cache guarded by a mutex. The builders turn each
 * member line into generated pictures, frame lists or particle files and hand the name and byte
 * pairs to writeZip. Failures in loading and zipping are thrown as runtime_error.
 */
#include "Content.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <tinyxml2.h>
#include <zip.h>

#include "Images.h"

namespace devserver {

// The machine kind at each location row, -1 where a row has none. Five rows in succession make one
// world, so world 2 is rows 5 to 9. Each kind from 0 to 18 occurs exactly once, which lets
// rowOfKind invert the table.
const int kRowKind[kLocationRows] = {1, 0, 2, 11, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, -1, -1, -1, 12, 13, -1, -1, -1};
// Indexed by machine kind, not by location row like the tables around it.
const int kKindReelRows[kMachineKinds] = {4, 4, 3, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 4, 4, 3, 4, 3, 4};
const int kMinBetStepByRow[kLocationRows] = {0, 1, 2, 3, 3, 3, 4, 4, 5, 6, 7, 8, 8, 9, 9, 7, 8, 9, 9, 9, 0, 0, 0, 0, 0};
const double kBetLadder[23] = {1500,     3000,     5000,     7500,      12500,     25000,    37500,    50000,
                               100000,   250000,   375000,   500000,    750000,    1000000,  1500000,  2000000,
                               3000000,  5000000,  10000000, 20000000,  50000000,  75000000, 100000000};

// The inverse of kRowKind: kind 11 gives row 3. Pass a real kind, because -1 matches the first
// empty row, 17, and is not reported as missing.
int rowOfKind(int kind) {
    for (int r = 0; r < kLocationRows; ++r)
        if (kRowKind[r] == kind) return r;
    return -1;
}

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, line endings included.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sharp symbol frames of the reel-symbol sheet, by symbol id.
const char* const kSymbolFrames[14] = {
    "Normal_Objects_Basic_Symbol1_f1",    "Normal_Objects_Basic_Symbol2_f1",    "Normal_Objects_Basic_Symbol3_f1",
    "Normal_Objects_Basic_Symbol4_f1",    "Normal_Objects_Advanced_Symbol5_f1", "Normal_Objects_Advanced_Symbol6_f1",
    "Normal_Objects_Advanced_Symbol7_f1", "Normal_Objects_Advanced_Symbol8_f1", "Normal_Objects_Advanced_Symbol9_f1",
    "Normal_Objects_Wild_f1",             "Normal_Objects_Freespins_Small",     "Normal_Objects_Bonusgame_Pic",
    "Normal_Objects_Jackpot_Pic",         "Normal_Objects_Orb"};

// Turns the last field of a sheet line into frame names. "reel" gives 48: 14 sharp, 14 blurred and
// 20 animation frames. An empty field or "-" gives a single frame named after the sheet, and
// anything else is a comma-separated list.
std::vector<std::string> frameSet(const std::string& spec, const std::string& sheetPath) {
    std::vector<std::string> frames;
    if (spec == "reel") {
        for (const char* f : kSymbolFrames) frames.emplace_back(f);
        for (const char* f : kSymbolFrames) frames.emplace_back(std::string(f) + "_blur");
        // The animation frames of the symbols whose sharp name ends in "f1".
        for (int id = 0; id < 10; ++id) {
            std::string base(kSymbolFrames[id]);
            // Drops the final "1", so "Normal_Objects_Wild_f1" yields "Normal_Objects_Wild_f2" and
            // "Normal_Objects_Wild_f3". The loop stops at id 10 because the later names have no
            // such ending.
            base.resize(base.size() - 1);
            frames.push_back(base + "2");
            frames.push_back(base + "3");
        }
        return frames;
    }
    if (spec.empty() || spec == "-") {
        // Only the last part of the path is used: "ui/panel" becomes the frame "panel.png".
        const auto slash = sheetPath.find_last_of('/');
        frames.push_back((slash == std::string::npos ? sheetPath : sheetPath.substr(slash + 1)) + ".png");
        return frames;
    }
    std::stringstream s(spec);
    std::string f;
    while (std::getline(s, f, ','))
        if (!f.empty()) frames.push_back(f);
    return frames;
}

std::string rect(int x, int y, int w, int h) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{{%d,%d},{%d,%d}}", x, y, w, h);
    return buf;
}

// A sprite-sheet frame list (format 2) with the frames laid out in a grid.
std::pair<std::string, std::pair<int, int>> sheetPlist(const std::vector<std::string>& frames, int cellW, int cellH,
                                                       const std::string& textureName) {
    const int n = static_cast<int>(frames.size());
    // The grid is as near to square as possible: 48 frames give a root of about 6.9, so 7 columns
    // and, rounded up, 7 rows with one cell unused. The minimum of 1 avoids dividing by zero when
    // there are no frames.
    const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
    const int rows = (n + cols - 1) / cols;
    std::string p =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    char size[64];
    std::snprintf(size, sizeof size, "{%d,%d}", cellW, cellH);
    for (int i = 0; i < n; ++i) {
        // Cells fill row by row: with 7 columns, frame 8 lies in column 1 of row 1.
        const int x = (i % cols) * cellW, y = (i / cols) * cellH;
        // Names enter the XML unescaped, so they must not contain characters such as & or <.
        p += "\t\t<key>" + frames[i] + "</key>\n\t\t<dict>\n";
        p += "\t\t\t<key>frame</key>\n\t\t\t<string>" + rect(x, y, cellW, cellH) + "</string>\n";
        p += "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n";
        p += "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n";
        p += "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>" + rect(0, 0, cellW, cellH) + "</string>\n";
        p += std::string("\t\t\t<key>sourceSize</key>\n\t\t\t<string>") + size + "</string>\n\t\t</dict>\n";
    }
    char total[64];
    std::snprintf(total, sizeof total, "{%d,%d}", cols * cellW, rows * cellH);
    p += "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n\t\t<key>format</key>\n\t\t<integer>2</integer>\n";
    p += std::string("\t\t<key>size</key>\n\t\t<string>") + total + "</string>\n";
    p += "\t\t<key>textureFileName</key>\n\t\t<string>" + textureName + "</string>\n\t</dict>\n</dict>\n</plist>\n";
    // The pixel size goes back with the text so that the caller draws a picture that holds every
    // frame rectangle.
    return {p, {cols * cellW, rows * cellH}};
}

// A particle definition: a short emitter of a few particles that ends by itself.
const char* const kPlaceholderParticle =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n"
    "\t<key>duration</key>\n\t<real>0.5</real>\n"
    "\t<key>maxParticles</key>\n\t<integer>4</integer>\n"
    "\t<key>particleLifespan</key>\n\t<real>0.5</real>\n"
    "\t<key>startParticleSize</key>\n\t<real>16</real>\n"
    "\t<key>finishParticleSize</key>\n\t<real>4</real>\n"
    "</dict>\n</plist>\n";

// The colour is derived from the path, and the extension decides the format. The comparison is
// case-sensitive, and everything other than .jpg and .jpeg becomes a PNG.
std::string placeholderImage(const std::string& path, int w, int h) {
    const Rgb c = colourFor(path);
    const auto dot = path.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    if (ext == ".jpg" || ext == ".jpeg") return makeJpeg(w, h, c);
    return makePng(w, h, c);
}

}  // namespace

// Builds the archive in memory with libzip. Member bytes are not copied when added; they are read
// during zip_close, so the vector must stay unchanged until then. Each failure path releases what
// libzip has not taken over before it throws.
std::string writeZip(const std::vector<std::pair<std::string, std::string>>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!src) throw std::runtime_error("zip: cannot create buffer");
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
    if (!za) {
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // open it belongs to the archive.
        zip_source_free(src);
        throw std::runtime_error(std::string("zip: ") + zip_error_strerror(&error));
    }
    // zip_close and zip_discard release the archive's reference to the source. This extra one
    // keeps the buffer alive so the finished bytes can be read back, and it needs its own
    // zip_source_free on each path below.
    zip_source_keep(src);
    for (const auto& [name, bytes] : members) {
        zip_source_t* data = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        // A successful add hands data over to the archive, while a failed one leaves it to be
        // freed here. The overwrite flag makes a repeated name replace the earlier entry instead
        // of failing.
        if (!data || zip_file_add(za, name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            if (data) zip_source_free(data);
            zip_discard(za);
            zip_source_free(src);
            throw std::runtime_error("zip: cannot add " + name);
        }
    }
    if (zip_close(za) < 0) {
        // A failed close leaves the archive open, so it still has to be discarded.
        zip_discard(za);
        zip_source_free(src);
        throw std::runtime_error("zip: cannot write archive");
    }
    std::string out;
    if (zip_source_open(src) == 0) {
        // The length is found by seeking to the end and asking for the position, then going back
        // to the start to read.
        zip_source_seek(src, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(src);
        zip_source_seek(src, 0, SEEK_SET);
        if (size > 0) {
            out.resize(static_cast<size_t>(size));
            const zip_int64_t got = zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
            // A short read is treated as no data, so it ends in the exception below and not in a
            // truncated archive.
            if (got != size) out.clear();
        }
        zip_source_close(src);
    }
    zip_source_free(src);
    // libzip writes nothing for an archive without entries, so an empty member list also ends
    // here.
    if (out.empty()) throw std::runtime_error("zip: empty archive");
    return out;
}

// Replaces the loaded content step by step, so an exception midway leaves earlier parts new and
// later ones old. The game list must come before the reel rules, whose file names are made from
// its ids.
void Content::load(const std::string& dir) {
    _dir = dir;
    const fs::path root(dir);
    if (!fs::is_directory(root)) throw std::runtime_error("content directory not found: " + dir);

    // The bonus-game list: an array of {"id", "bonusname"}, element i for machine kind i.
    _bonusGamesPlist = readFile(root / "bonus_games.plist");
    tinyxml2::XMLDocument doc;
    if (doc.Parse(_bonusGamesPlist.c_str(), _bonusGamesPlist.size()) != tinyxml2::XML_SUCCESS)
        throw std::runtime_error("bonus_games.plist is not a property list");
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* array = plist ? plist->FirstChildElement("array") : nullptr;
    if (!array) throw std::runtime_error("bonus_games.plist has no array");
    _bonusGames.clear();
    for (const auto* d = array->FirstChildElement("dict"); d; d = d->NextSiblingElement("dict")) {
        BonusGame g;
        // A property list stores a key and its value as neighbouring elements, so the value is
        // whatever element follows the key. A missing value or text becomes an empty string.
        for (const auto* k = d->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
            const auto* v = k->NextSiblingElement();
            const std::string name = k->GetText() ? k->GetText() : "";
            const std::string value = v && v->GetText() ? v->GetText() : "";
            if (name == "id") g.id = value;
            if (name == "bonusname") g.bonusName = value;
        }
        // Added even when it has no id, because the position in the list is the machine kind and
        // skipping one would shift all later kinds.
        _bonusGames.push_back(g);
    }
    // Guarantees that the loop over kinds below can index the list. Further entries are kept but
    // not used as kinds.
    if (_bonusGames.size() < static_cast<size_t>(kMachineKinds))
        throw std::runtime_error("bonus_games.plist lists fewer than 19 machine kinds");

    // Reel rules: reelrules/<theme key>_<j>.plist.
    _reelRules.clear();
    for (int kind = 0; kind < kMachineKinds; ++kind) {
        for (int j = 0; j < 3; ++j) {
            const fs::path p = root / "reelrules" / (_bonusGames[kind].id + "_" + std::to_string(j) + ".plist");
            // Three slots per kind give every rule its own key: kind 2 with j 1 is stored under 7.
            // A missing file is no error; reelRule then returns null for it.
            if (fs::is_regular_file(p)) _reelRules[kind * 3 + j] = readFile(p);
        }
    }

    const fs::path notification = root / "notification.json";
    _notification = fs::is_regular_file(notification) ? readFile(notification) : std::string("{\"flag\":1}");

    // Parses one member per line: a kind word, then fields that depend on it. A missing file gives
    // an empty list, and '#' marks a comment only in the first column.
    auto readMembers = [&](const fs::path& p, std::vector<Member>& out) {
        out.clear();
        if (!fs::is_regular_file(p)) return;
        std::istringstream in(readFile(p));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            Member m;
            ls >> m.kind;
            if (m.kind == "characters") {
                // No path is read here, because buildWorldZip makes the file names from the
                // machine kinds.
                ls >> m.width >> m.height;
            } else if (m.kind == "particle") {
                ls >> m.path;
                // A particle has no size, so 1 is filled in to pass the range check below.
                m.width = m.height = 1;
            } else {
                // For a sheet the size is that of one cell. The frames field may be left out,
                // which frameSet treats like "-", and it cannot contain spaces.
                ls >> m.path >> m.width >> m.height >> m.frames;
            }
            // A size that is not a number reads as 0 and is refused here. The upper limit applies
            // to one cell, not to the whole sheet made of them.
            if (m.width <= 0 || m.height <= 0 || m.width > 4096 || m.height > 4096)
                throw std::runtime_error("bad asset member line: " + line);
            out.push_back(m);
        }
    };
    readMembers(root / "assets" / "location_members.txt", _locationMembers);
    readMembers(root / "assets" / "world_members.txt", _worldMembers);
    // Archives built from the previous content are dropped. Callers that still hold one keep it
    // alive through their shared pointer.
    std::lock_guard<std::mutex> lock(_zipMutex);
    _zips.clear();
}

int Content::kindOfTheme(const std::string& themeKey) const {
    // An entry without an id holds an empty string, which an empty key would otherwise match.
    if (themeKey.empty()) return -1;
    for (int k = 0; k < kMachineKinds && k < static_cast<int>(_bonusGames.size()); ++k)
        if (_bonusGames[k].id == themeKey) return k;
    return -1;
}

// Keep j within 0 to 2: kind 0 with j 3 would find the first rule of kind 1. The pointer leads
// into the map and is valid until the next load.
const std::string* Content::reelRule(int kind, int j) const {
    auto it = _reelRules.find(kind * 3 + j);
    return it == _reelRules.end() ? nullptr : &it->second;
}

std::string Content::buildLocationZip(int folderNumber) const {
    const std::string prefix = "Location_" + std::to_string(folderNumber) + "/";
    std::vector<std::pair<std::string, std::string>> members;
    for (const Member& m : _locationMembers) {
        if (m.kind == "image") {
            members.emplace_back(prefix + m.path, placeholderImage(prefix + m.path, m.width, m.height));
        } else if (m.kind == "sheet") {
            const auto slash = m.path.find_last_of('/');
            // The list and its picture lie side by side in the archive, so the list names the
            // picture without a folder: "ui/panel.plist" refers to "panel.png".
            const std::string texture = (slash == std::string::npos ? m.path : m.path.substr(slash + 1)) + ".png";
            auto [plist, size] = sheetPlist(frameSet(m.frames, m.path), m.width, m.height, texture);
            members.emplace_back(prefix + m.path + ".plist", plist);
            members.emplace_back(prefix + m.path + ".png", makePng(size.first, size.second, colourFor(prefix + m.path),
                                                                   Rgb{255, 255, 255}, m.width, m.height));
        } else if (m.kind == "particle") {
            members.emplace_back(prefix + m.path, kPlaceholderParticle);
        }
    }
    return writeZip(members);
}

std::string Content::buildWorldZip(int worldNumber) const {
    const std::string prefix = "World" + std::to_string(worldNumber) + "/";
    std::vector<std::pair<std::string, std::string>> members;
    for (const Member& m : _worldMembers) {
        if (m.kind == "characters") {
            // The lock and unlock pictures of every machine of the world's five rows.
            for (int slot = 0; slot < 5; ++slot) {
                // World 2, slot 0 is row 5, which holds kind 4, and its pictures are numbered from
                // 1: "character_05_lock.png". worldZip lets only worlds 1 to 5 through, which
                // keeps the index within the 25 rows.
                const int kind = kRowKind[(worldNumber - 1) * 5 + slot];
                if (kind < 0) continue;
                for (const char* state : {"lock", "unlock"}) {
                    char name[64];
                    std::snprintf(name, sizeof name, "character_%02d_%s.png", kind + 1, state);
                    members.emplace_back(prefix + name, makePng(m.width, m.height, colourFor(prefix + name)));
                }
            }
        } else if (m.kind == "image") {
            members.emplace_back(prefix + m.path, placeholderImage(prefix + m.path, m.width, m.height));
        }
    }
    // writeZip throws on an empty list, so a world without members gets one small picture.
    if (members.empty()) members.emplace_back(prefix + "placeholder.png", makePng(4, 4, colourFor(prefix)));
    return writeZip(members);
}

std::shared_ptr<const std::string> Content::locationZip(int folderNumber) {
    // Every machine kind but the built-in one (kind 1, folder 2) has a downloadable zip.
    if (folderNumber < 1 || folderNumber > kMachineKinds || folderNumber == 2) return nullptr;
    // The letter keeps location and world archives apart in the shared cache, where both count
    // from 1.
    const std::string key = "L" + std::to_string(folderNumber);
    std::lock_guard<std::mutex> lock(_zipMutex);
    auto& slot = _zips[key];
    // Built while the lock is held, so simultaneous requests make an archive once, though requests
    // for other zips wait too. If building throws, the slot stays null and the next request tries
    // again.
    if (!slot) slot = std::make_shared<const std::string>(buildLocationZip(folderNumber));
    return slot;
}

std::shared_ptr<const std::string> Content::worldZip(int worldNumber) {
    if (worldNumber < 1 || worldNumber > 5) return nullptr;
    const std::string key = "W" + std::to_string(worldNumber);
    std::lock_guard<std::mutex> lock(_zipMutex);
    auto& slot = _zips[key];
    if (!slot) slot = std::make_shared<const std::string>(buildWorldZip(worldNumber));
    return slot;
}

}  // namespace devserver
