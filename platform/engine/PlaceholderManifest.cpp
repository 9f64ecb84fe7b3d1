/*
 * Parses a text list of pictures, sprite sheets, frames and particle files into vectors, and
 * answers lookups by name through three indexes over them. loadFromString splits each line into
 * fields, checks them into entries, lays each sheet's frames out in a grid and builds the indexes
 * last, when positions in the vectors are final. A load succeeds whole or leaves everything empty.
 * Frames, sheets and indexes refer to each other by vector position, while the find methods return
 * pointers into the vectors, which the next load or clear makes invalid. Reported misses go to the
 * live recorders through one static list.
 */
#include "engine/PlaceholderManifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// Upper limit for a width or height on an image or frame line; parseSide's limit of five
// characters has to grow too if this ever passes 99999.
constexpr int kMaxSide = 8192;

// Built on the first call, inside a recorder's constructor at the latest, so the list outlives
// even a recorder of static storage that takes itself out in its destructor.
std::vector<PlaceholderMissRecorder*>& recorders() {
    static std::vector<PlaceholderMissRecorder*> active;
    return active;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the pattern matches the name, '*' taking one or more digits (the longest run first, then
// shorter ones); `runs`, when given, receives the digits each '*' took.
bool matchFrom(const char* p, const char* n, std::vector<std::string>* runs) {
    // The first '*' settles the result by recursion, so the loop itself steps over literal
    // characters only. A name that ends early fails the comparison below, as its '\0' differs from
    // the pattern's character, so it is not read past its end.
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            size_t run = 0;
            while (isDigit(n[run])) ++run;
            // Giving digits back lets a digit follow a '*' in the pattern: for "a*1" and "a121"
            // the run is "121"; taking 3 leaves nothing for the "1", taking 2 leaves "1" and
            // succeeds with "12" recorded. Without a digit the loop makes no turn and the match
            // fails.
            for (size_t len = run; len >= 1; --len) {
                if (runs) runs->emplace_back(n, len);
                if (matchFrom(p + 1, n + len, runs)) return true;
                // Takes back the run of a failed attempt, so that after a success `runs` holds one
                // item per '*', in pattern order.
                if (runs) runs->pop_back();
            }
            return false;
        }
        if (*p != *n) return false;
    }
    return *n == '\0';
}

bool parseSide(const std::string& text, float& out) {
    // Five characters at most keep atoi far from overflow, so the range can be checked on its
    // result. Leading zeros count towards the five.
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (!isDigit(c)) return false;
    const int v = std::atoi(text.c_str());
    if (v <= 0 || v > kMaxSide) return false;
    out = static_cast<float>(v);
    return true;
}

// RRGGBB or RRGGBBAA.
bool parseColor(const std::string& text, Color3B& out, uint8_t& alpha) {
    if (text.size() != 6 && text.size() != 8) return false;
    // Checked first because strtoul would also accept a sign, leading blanks or a "0x" prefix.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    alpha = 255;
    // The alpha pair is the lowest byte and has to be shifted out before the colour is read:
    // "FF800040" gives alpha 0x40 and leaves 0xFF8000, so red 255, green 128, blue 0.
    if (text.size() == 8) {
        alpha = static_cast<uint8_t>(v);
        v >>= 8;
    }
    out = Color3B(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    return true;
}

// NAME W H [label=TEXT] [color=RRGGBB[AA]] [clear] from the fields; "" on success, else why not.
std::string parseEntry(const std::vector<std::string>& f, PlaceholderManifest::Entry& e) {
    if (f.size() < 4) return "a name, a width and a height are needed";
    e.name = f[1];
    Size size;
    if (!parseSide(f[2], size.width) || !parseSide(f[3], size.height))
        return "the size must be two whole numbers from 1 to " + std::to_string(kMaxSide);
    e.size = size;
    for (size_t i = 4; i < f.size(); ++i) {
        // An empty label or a malformed colour fails its condition and falls through to the last
        // branch, so both are reported as unknown fields. When a field is repeated, the later one
        // wins.
        if (f[i].rfind("label=", 0) == 0 && f[i].size() > 6) {
            e.label = f[i].substr(6);
        } else if (f[i].rfind("color=", 0) == 0 && parseColor(f[i].substr(6), e.color, e.alpha)) {
            e.hasColor = true;
        } else if (f[i] == "clear") {
            e.clear = true;
        } else {
            return "unknown field \"" + f[i] + "\"";
        }
    }
    return "";
}

// The fields of a line, apart by blanks; a field in double quotes may hold blanks; '#' outside
// quotes ends the line. False for an unclosed quote.
bool splitFields(const std::string& line, std::vector<std::string>& out) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Counting '\r' as a blank keeps it out of the last field when lines end in CRLF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Quotes count only at the start of a field and have no escape, so a label with a
            // blank is quoted whole: "label=Big Win". Empty quotes give an empty field.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            out.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#')
                ++end;
            out.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

}  // namespace

// ---- index --------------------------------------------------------------------------------------

bool PlaceholderManifest::matches(const std::string& pattern, const std::string& name) {
    return matchFrom(pattern.c_str(), name.c_str(), nullptr);
}

void PlaceholderManifest::Index::add(const std::string& name, int i) {
    if (name.find('*') != std::string::npos)
        patterns.emplace_back(name, i);
    else
        exact.emplace(name, i);  // the first entry of a name stays
}

// A '*' in the asked name is not a digit, so an entry written with '*' is not found by its own
// text, only by names with digits in that place.
int PlaceholderManifest::Index::find(const std::string& name) const {
    auto it = exact.find(name);
    if (it != exact.end()) return it->second;
    for (const auto& [pattern, i] : patterns)
        if (matches(pattern, name)) return i;
    return -1;
}

void PlaceholderManifest::Index::clear() {
    exact.clear();
    patterns.clear();
}

// ---- the manifest -------------------------------------------------------------------------------

PlaceholderManifest* PlaceholderManifest::getInstance() {
    static PlaceholderManifest* manifest = new PlaceholderManifest();
    return manifest;
}

void PlaceholderManifest::clear() {
    _source.clear();
    _images.clear();
    _frames.clear();
    _sheets.clear();
    _particles.clear();
    _imageIndex.clear();
    _frameIndex.clear();
    _sheetIndex.clear();
}

bool PlaceholderManifest::load(const std::string& fileName) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(fileName);
    if (full.empty() || !files->isFileExist(full)) {
        clear();
        log("PlaceholderManifest: no manifest \"%s\"", fileName.c_str());
        return false;
    }
    const bool ok = loadFromString(files->getStringFromFile(full), full);
    if (ok) _source = full;
    return ok;
}

bool PlaceholderManifest::loadFromString(const std::string& text, const std::string& source) {
    clear();
    // Each refusal in this function goes through here: what was read so far is dropped, and the
    // false is handed on by the caller's return.
    auto fail = [&](int line, const std::string& why) {
        clear();
        log("PlaceholderManifest: %s line %d: %s; no placeholder sizes are used", source.c_str(), line, why.c_str());
        return false;
    };
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::set<std::string> sheetFrames;  // the frame names of the current sheet
    std::vector<int> sheetLines;        // the line of each sheet
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> f;
        if (!splitFields(line, f)) return fail(number, "a quoted name is not closed");
        if (f.empty()) continue;
        if (f[0] == "image") {
            Entry e;
            const std::string why = parseEntry(f, e);
            if (!why.empty()) return fail(number, why);
            if (std::any_of(_images.begin(), _images.end(), [&](const Entry& x) { return x.name == e.name; }))
                return fail(number, "picture \"" + e.name + "\" is named twice");
            _images.push_back(e);
        } else if (f[0] == "sheet") {
            if (f.size() < 2 || f.size() > 3) return fail(number, "a sheet line names the frame list and optionally its picture");
            Sheet s;
            s.plist = f[1];
            if (f.size() == 3) {
                s.texture = f[2];
            } else {
                s.texture = s.plist;
                // The ending is cut only at the very end of the name: "ui/a.plist" gives
                // "ui/a.png", while "a.plist.bak" gives "a.plist.bak.png".
                const size_t dot = s.texture.rfind(".plist");
                if (dot != std::string::npos && dot + 6 == s.texture.size()) s.texture.erase(dot);
                s.texture += ".png";
            }
            for (const Sheet& other : _sheets)
                if (other.plist == s.plist) return fail(number, "sheet \"" + s.plist + "\" is named twice");
            _sheets.push_back(s);
            sheetLines.push_back(number);
            sheetFrames.clear();
        } else if (f[0] == "frame") {
            Frame fr;
            const std::string why = parseEntry(f, fr);
            if (!why.empty()) return fail(number, why);
            // A frame belongs to the latest sheet line; before the first one this is 0 - 1 = -1.
            // Names must be unique within one sheet, or among the frames without a sheet, but may
            // recur between sheets.
            fr.sheet = static_cast<int>(_sheets.size()) - 1;
            if (fr.sheet < 0) {
                for (const Frame& other : _frames)
                    if (other.sheet < 0 && other.name == fr.name)
                        return fail(number, "frame \"" + fr.name + "\" is named twice");
            } else if (!sheetFrames.insert(fr.name).second) {
                return fail(number, "frame \"" + fr.name + "\" is named twice in its sheet");
            }
            fr.rect = Rect(Vec2::ZERO, fr.size);
            // Must run before the push_back below: the size is then the position the new frame is
            // about to take.
            if (fr.sheet >= 0) _sheets[fr.sheet].frames.push_back(static_cast<int>(_frames.size()));
            _frames.push_back(fr);
        } else if (f[0] == "particle") {
            if (f.size() != 2) return fail(number, "a particle line names its file only");
            if (std::find(_particles.begin(), _particles.end(), f[1]) != _particles.end())
                return fail(number, "particle file \"" + f[1] + "\" is named twice");
            _particles.push_back(f[1]);
        } else {
            return fail(number, "unknown entry \"" + f[0] + "\" (image, sheet, frame or particle)");
        }
    }

    // The sheets' pictures: their frames in a grid of equal cells.
    for (size_t k = 0; k < _sheets.size(); ++k) {
        Sheet& s = _sheets[k];
        const int n = static_cast<int>(s.frames.size());
        if (n == 0) continue;
        float cellW = 0, cellH = 0;
        for (int i : s.frames) {
            // Width and height are maximised separately, so frames of 100 x 20 and 30 x 80 give
            // cells of 100 x 80.
            cellW = std::max(cellW, _frames[i].size.width);
            cellH = std::max(cellH, _frames[i].size.height);
        }
        // Five frames give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows; the last one, i = 4,
        // lands at column 1, row 1, so its origin is (cellW, cellH).
        const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
        const int rows = (n + cols - 1) / cols;
        for (int i = 0; i < n; ++i)
            _frames[s.frames[i]].rect.origin = Vec2(static_cast<float>(i % cols) * cellW, static_cast<float>(i / cols) * cellH);
        s.size = Size(cellW * static_cast<float>(cols), cellH * static_cast<float>(rows));
        // Pictures of earlier sheets are already in _images, so two sheets with frames that share
        // one picture are refused here too. The line number comes from sheetLines because reading
        // is over by now.
        if (std::any_of(_images.begin(), _images.end(), [&](const Entry& x) { return x.name == s.texture; }))
            return fail(sheetLines[k], "picture \"" + s.texture + "\" is both an image and a sheet's picture");
        Entry picture;
        picture.name = s.texture;
        picture.size = s.size;
        _images.push_back(picture);
    }

    for (int i = 0; i < static_cast<int>(_images.size()); ++i) _imageIndex.add(_images[i].name, i);
    // A frame name in several sheets (a sheet per row count, say) finds its first one.
    for (int i = 0; i < static_cast<int>(_frames.size()); ++i) _frameIndex.add(_frames[i].name, i);
    for (int i = 0; i < static_cast<int>(_sheets.size()); ++i) _sheetIndex.add(_sheets[i].plist, i);
    _source = source;
    return true;
}

const PlaceholderManifest::Entry* PlaceholderManifest::findImage(const std::string& path) const {
    const int i = path.empty() ? -1 : _imageIndex.find(path);
    return i < 0 ? nullptr : &_images[i];
}

const PlaceholderManifest::Frame* PlaceholderManifest::findFrame(const std::string& name) const {
    const int i = name.empty() ? -1 : _frameIndex.find(name);
    return i < 0 ? nullptr : &_frames[i];
}

const PlaceholderManifest::Sheet* PlaceholderManifest::findSheet(const std::string& plist) const {
    const int i = plist.empty() ? -1 : _sheetIndex.find(plist);
    return i < 0 ? nullptr : &_sheets[i];
}

// A frame name that is given decides alone: if it is unknown the result is nullptr, without a
// second try by texture.
const PlaceholderManifest::Entry* PlaceholderManifest::findDrawn(const std::string& frame, const std::string& texture) const {
    if (!frame.empty()) return findFrame(frame);
    return findImage(texture);
}

std::string PlaceholderManifest::sheetPicture(const Sheet& sheet, const std::string& plist) {
    std::vector<std::string> runs;
    // Without a '*' to fill, or when `plist` does not fit the sheet's own pattern, the texture is
    // returned as written.
    if (sheet.texture.find('*') == std::string::npos || !matchFrom(sheet.plist.c_str(), plist.c_str(), &runs))
        return sheet.texture;
    std::string out;
    size_t next = 0;
    for (char c : sheet.texture) {
        if (c == '*' && next < runs.size())
            out += runs[next++];
        else
            out += c;
    }
    return out;
}

// Does nothing while no recorder lives. The names are kept in a set, so repeated requests for one
// name leave a single line.
void PlaceholderManifest::reportMissing(const char* kind, const std::string& name) {
    for (PlaceholderMissRecorder* r : recorders()) r->_names.insert(std::string(kind) + " " + name);
}

// ---- the recorder -------------------------------------------------------------------------------

PlaceholderMissRecorder::PlaceholderMissRecorder() { recorders().push_back(this); }

// Removes by address, not from the end, so recorders may be destroyed in any order.
PlaceholderMissRecorder::~PlaceholderMissRecorder() { std::erase(recorders(), this); }

std::string PlaceholderMissRecorder::describe() const {
    std::string out;
    for (const std::string& n : _names) out += n + "\n";
    return out;
}

}  // namespace engine
