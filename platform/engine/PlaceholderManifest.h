#pragma once
// The sizes of the art that is not there. The game's pictures and sprite sheets are not in this
// repository; the texture and sprite-frame caches stand a placeholder in for every name no file
// holds, and the manifest gives that placeholder the size the picture would have, so that layouts
// that scale or place by a picture's size come out as they would with the art.
//
// The manifest is a text file, one entry a line ('#' starts a comment; fields apart by blanks, a
// name with blanks in double quotes):
//
//   image PATH W H [label=TEXT] [color=RRGGBB[AA]] [clear]   a picture file (as the game names it)
//   sheet PLIST [TEXTURE]      a sprite sheet: its frame list and its picture (default: PLIST with
//                              ".png" for ".plist")
//   frame NAME W H [label=TEXT] [color=RRGGBB[AA]] [clear]   a frame of the sheet above it (or,
//                              before the first sheet, a frame of no known sheet)
//   particle PATH              a particle definition file (no picture; the local server's asset
//                              zips carry a placeholder emitter for it)
//
// A '*' in a PATH, PLIST or frame NAME stands for one or more digits ("Location_*/Cylinder.png"
// holds for every location's folder). A name is looked up as it stands first, then against the
// entries with a '*', in file order. A sheet's picture is its frames side by side in a grid of
// ceil(sqrt(n)) columns whose cells are the largest frame's size, in file order; a frame's rectangle
// is its cell's top-left corner and its own size. A sheet without frames has no picture of its own
// (an image line may give it).
//
// `label` is what a placeholder shows instead of its name (a symbol's short code); `color` the
// colour it is drawn in (else one derived from the name), AA its opacity; a `clear` placeholder
// draws nothing (a mask's see-through window, the picture of an invisible frame).
//
// Names the manifest lacks keep the fixed 64 x 64 placeholder and the caches' log line; while a
// PlaceholderMissRecorder lives, it records them too, so a test can fail naming them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class PlaceholderManifest {
public:
    struct Entry {
        std::string name;   // as the manifest writes it (may hold '*')
        Size size;
        std::string label;  // "" when none
        bool hasColor = false;
        Color3B color;
        uint8_t alpha = 255;
        bool clear = false;
    };
    struct Frame : Entry {
        int sheet = -1;     // index into sheets(), -1 for a frame of no known sheet
        Rect rect;          // in the sheet's picture (origin at the top left); (0, 0, size) without a sheet
    };
    struct Sheet {
        std::string plist;
        std::string texture;
        Size size;                 // of the grid picture
        std::vector<int> frames;   // indices into frames(), in file order
    };

    // The game's manifest, among its resources.
    static constexpr const char* kFileName = "placeholders.txt";

    static PlaceholderManifest* getInstance();

    // Reads a manifest file (resolved through FileUtils), replacing what was held. False, with a
    // log line, when the file cannot be read or a line is malformed (the manifest is then empty).
    bool load(const std::string& fileName);
    // The same from text; `source` names it in log lines.
    bool loadFromString(const std::string& text, const std::string& source = "(text)");
    void clear();
    bool empty() const { return _images.empty() && _frames.empty() && _sheets.empty() && _particles.empty(); }
    // The file the manifest was read from ("" when from text or none).
    const std::string& getSource() const { return _source; }

    // The picture of that path: an image line, or a sheet's grid picture; nullptr when none.
    const Entry* findImage(const std::string& path) const;
    const Frame* findFrame(const std::string& name) const;
    const Sheet* findSheet(const std::string& plist) const;
    // The picture of a sheet found for the frame list `plist`: the sheet's picture, its '*' taking
    // the digits that the sheet's own '*' matched in `plist` ("Location_3/ReelSymbols.plist" gives
    // "Location_3/ReelSymbols.png").
    static std::string sheetPicture(const Sheet& sheet, const std::string& plist);
    // What a placeholder of that frame name (or, without a frame, of that texture path) draws:
    // the manifest's entry, or nullptr.
    const Entry* findDrawn(const std::string& frame, const std::string& texture) const;

    const std::vector<Entry>& images() const { return _images; }
    const std::vector<Frame>& frames() const { return _frames; }
    const std::vector<Sheet>& sheets() const { return _sheets; }
    // The particle definition files, as the manifest writes them.
    const std::vector<std::string>& particles() const { return _particles; }

    // Whether a manifest name (with '*' for digits) matches a name.
    static bool matches(const std::string& pattern, const std::string& name);

    // For the caches: a name no file and no manifest entry holds ("image", "frame" or "sheet").
    static void reportMissing(const char* kind, const std::string& name);

private:
    PlaceholderManifest() = default;
    // Names to entries: exact names, then the names with a '*' in file order.
    struct Index {
        std::map<std::string, int> exact;
        std::vector<std::pair<std::string, int>> patterns;
        void add(const std::string& name, int i);
        int find(const std::string& name) const;
        void clear();
    };

    std::string _source;
    std::vector<Entry> _images;    // image lines and the sheets' pictures
    std::vector<Frame> _frames;
    std::vector<Sheet> _sheets;
    std::vector<std::string> _particles;
    Index _imageIndex, _frameIndex, _sheetIndex;
};

// Records, while it lives, every name the texture and sprite-frame caches were asked for that
// neither a file nor the placeholder manifest holds. Recorders nest; each sees every name.
//
//   engine::PlaceholderMissRecorder misses;
//   ... build and play a screen ...
//   EXPECT_TRUE(misses.empty()) << misses.describe();
class PlaceholderMissRecorder {
public:
    PlaceholderMissRecorder();
    ~PlaceholderMissRecorder();
    PlaceholderMissRecorder(const PlaceholderMissRecorder&) = delete;
    PlaceholderMissRecorder& operator=(const PlaceholderMissRecorder&) = delete;

    // "image NAME", "frame NAME" or "sheet NAME", sorted.
    const std::set<std::string>& names() const { return _names; }
    bool empty() const { return _names.empty(); }
    // One name a line.
    std::string describe() const;
    void clear() { _names.clear(); }

private:
    friend class PlaceholderManifest;
    std::set<std::string> _names;
};

}  // namespace engine
