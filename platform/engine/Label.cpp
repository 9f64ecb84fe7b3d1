/*
 * Measures text for label nodes, breaks it into lines and records the result as draw commands.
 * updateContent chooses the metrics (a .fnt file, a TrueType face, the fallback font or plain
 * estimates), lays the text out and sets the content size. Setters that affect layout call it
 * again, while colour and effect setters only store values that draw reads. draw measures nothing:
 * it sends the lines, line height and font path left by the last updateContent, so a change to
 * text, font or size has to go through that method. Opened fonts and parsed .fnt files are cached
 * by name and shared between labels.
 */
#include "engine/Label.h"
#include "engine/FntParser.h"
#include "engine/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

// ---- text helpers ----


void appendUtf8(std::string& out, uint32_t cp) {
    // The range decides the length: one byte below 0x80, two below 0x800, three below 0x10000,
    // otherwise four. The lead byte takes the top bits and each following byte six more. U+00E9
    // becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Held in a function-local static so that it exists on first use, even during static
// initialisation. It stays empty until setFontFileResolver fills it.
std::function<std::string(const std::string&)>& resolver() {
    static std::function<std::string(const std::string&)> r;
    return r;
}

// An installed resolver replaces the FileUtils lookup altogether. If the lookup finds nothing, the
// name itself is returned, so the later attempt to open it decides whether the font is missing.
std::string resolveFont(const std::string& name) {
    if (name.empty()) return name;
    std::string p = resolver() ? resolver()(name) : FileUtils::getInstance()->fullPathForFilename(name);
    return p.empty() ? name : p;
}

void logMissingOnce(const std::string& what, const std::string& file) {
    static std::set<std::string> reported;
    // insert reports whether the entry is new, so each kind and file pair is logged once although
    // updateContent may ask for it on every change.
    if (reported.insert(what + file).second) log("Label: %s \"%s\" not readable; %s", what.c_str(), file.c_str(),
                                                  what == "font" ? "measuring with the fallback font" :
                                                                   "using estimated metrics");
}

// ---- TrueType metrics through FreeType ----

class FreeTypeFonts {
public:
    static FreeTypeFonts& get() {
        static FreeTypeFonts fonts;
        return fonts;
    }
    ~FreeTypeFonts() {
        // Faces are closed before the library, because FT_Done_FreeType destroys those still open
        // and closing them afterwards would touch freed memory.
        for (auto& [path, face] : _faces)
            if (face) FT_Done_Face(face->face);
        if (_library) FT_Done_FreeType(_library);
    }

    // One open font file with its measured values. FreeType keeps a single active size per face
    // here, so currentSize records which one is set, in 1/64 pixel.
    struct Face {
        FT_Face face = nullptr;
        long currentSize = -1;
        std::unordered_map<uint64_t, float> advances;  // (size << 32 | code point) -> advance
        std::unordered_map<long, float> lineHeights;
    };

    // nullptr when the file cannot be opened as a font.
    Face* face(const std::string& path) {
        auto it = _faces.find(path);
        // A failed open is cached as null as well, so a missing file is tried only once and keeps
        // returning nullptr.
        if (it != _faces.end()) return it->second.get();
        std::unique_ptr<Face> f;
        if (library()) {
            FT_Face ft = nullptr;
            if (FT_New_Face(_library, path.c_str(), 0, &ft) == 0) {
                f = std::make_unique<Face>();
                f->face = ft;
            }
        }
        // Taken before the move below empties f.
        Face* raw = f.get();
        _faces.emplace(path, std::move(f));
        return raw;
    }

    static void setSize(Face* f, long size26_6) {
        if (f->currentSize == size26_6) return;
        // A width of 0 means the same as the height, and at 72 dpi one point is one pixel: size 24
        // arrives as 1536 and sets 24 pixels.
        FT_Set_Char_Size(f->face, 0, size26_6, 72, 72);
        f->currentSize = size26_6;
    }

    // Sizes are rounded to 1/64 pixel, so nearly equal sizes share an entry. Size 24 and 'A' give
    // the key 1536 << 32 | 0x41; the code point fills only the low half, so sizes cannot collide.
    static float advance(Face* f, uint32_t cp, float size) {
        long s = std::lround(size * 64);
        uint64_t key = (static_cast<uint64_t>(s) << 32) | cp;
        auto it = f->advances.find(key);
        if (it != f->advances.end()) return it->second;
        setSize(f, s);
        float a = 0;
        // Without hinting the advance is not snapped to whole pixels and scales evenly with the
        // size. A character the font lacks gets the advance of its missing-glyph shape; a failed
        // load counts as 0.
        if (FT_Load_Char(f->face, cp, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            a = static_cast<float>(f->face->glyph->advance.x) / 64.0f;
        f->advances.emplace(key, a);
        return a;
    }

    static float lineHeight(Face* f, float size) {
        long s = std::lround(size * 64);
        auto it = f->lineHeights.find(s);
        if (it != f->lineHeights.end()) return it->second;
        setSize(f, s);
        float h = static_cast<float>(f->face->size->metrics.height) / 64.0f;
        // Some fonts report no height; 1.2 times the size stands in, so size 20 gives 24.
        if (h <= 0) h = size * 1.2f;
        f->lineHeights.emplace(s, h);
        return h;
    }

private:
    FT_Library library() {
        // Starts FreeType on first need. _failed remembers a failed start, so it is not repeated
        // for each font.
        if (!_library && !_failed) {
            if (FT_Init_FreeType(&_library) != 0) {
                _library = nullptr;
                _failed = true;
            }
        }
        return _library;
    }
    FT_Library _library = nullptr;
    bool _failed = false;
    // Held by pointer so that a Face keeps its address; callers and the advance functions of
    // updateContent keep raw pointers to it.
    std::map<std::string, std::unique_ptr<Face>> _faces;
};

// ---- bitmap fonts (.fnt, text format) ----

struct BMFont {
    // Set once a "common" or "char" line has been read. While false, labels use the fixed
    // missing-font metrics.
    bool ok = false;
    float lineHeight = Label::kMissingBMFontLineHeight;
    std::string pageFile;
    Name page;  // pageFile, interned
    std::unordered_map<uint32_t, float> advances;
    // Keyed by (previous, current) code point; the amount is added to the current character's
    // advance.
    std::map<std::pair<uint32_t, uint32_t>, float> kerning;
};


// Parses a .fnt file on first request and caches the result under its unresolved name, failures
// included. References into a std::map survive later insertions, so callers may hold on to the
// returned font.
const BMFont& bmFont(const std::string& fntFile) {
    static std::map<std::string, BMFont> cache;
    auto it = cache.find(fntFile);
    if (it != cache.end()) return it->second;
    BMFont font;
    std::ifstream in(resolveFont(fntFile));
    if (in) {
        std::string line;
        while (std::getline(in, line)) {
            std::string tag;
            auto kv = parseFntLine(line, tag);
            // A key absent from the line reads as 0.
            auto num = [&](const char* k) { auto f = kv.find(k); return f == kv.end() ? 0.0f : std::strtof(f->second.c_str(), nullptr); };
            if (tag == "common") {
                float lh = num("lineHeight");
                if (lh > 0) font.lineHeight = lh;
                font.ok = true;
            } else if (tag == "page") {
                // Only the first page is kept, as a label's draw command carries a single texture.
                if (font.pageFile.empty()) font.pageFile = kv["file"];
            } else if (tag == "char") {
                // The id passes through a float, which is exact up to 2^24 and so covers the whole
                // Unicode range.
                font.advances[static_cast<uint32_t>(num("id"))] = num("xadvance");
                font.ok = true;
            } else if (tag == "kerning") {
                font.kerning[{static_cast<uint32_t>(num("first")), static_cast<uint32_t>(num("second"))}] =
                    num("amount");
            }
        }
    }
    if (!font.ok) {
        logMissingOnce("bitmap font", fntFile);
        // Drops whatever page or kerning lines may have stored, leaving the default line height
        // and no page.
        font = BMFont();
    } else if (!font.pageFile.empty()) {
        // The page image lies beside the .fnt file.
        size_t slash = fntFile.find_last_of('/');
        // "fonts/score.fnt" naming "score.png" yields "fonts/score.png".
        if (slash != std::string::npos) font.pageFile = fntFile.substr(0, slash + 1) + font.pageFile;
        font.page = Name(font.pageFile);
    }
    return cache.emplace(fntFile, std::move(font)).first->second;
}

// Measures lines of code points for one label.
struct Measure {
    // prev is 0 for the first character of a line, which therefore gets no kerning.
    std::function<float(uint32_t prev, uint32_t cp)> advance;
    float lineHeight = 0;

    // Kerning depends on neighbours, so layoutLines measures a whole candidate line rather than
    // adding up word widths.
    float width(const std::vector<uint32_t>& line) const {
        float w = 0;
        uint32_t prev = 0;
        for (uint32_t cp : line) {
            w += advance(prev, cp);
            prev = cp;
        }
        return w;
    }
};

// Splits into lines at '\n' and, with a positive limit, wraps at spaces (long words by character).
std::vector<std::vector<uint32_t>> layoutLines(const std::vector<uint32_t>& text, const Measure& m, float limit) {
    std::vector<std::vector<uint32_t>> lines;
    std::vector<uint32_t> paragraph;
    auto flushParagraph = [&]() {
        // Without a limit the paragraph is one line, and an empty one still counts, so blank lines
        // keep their height.
        if (limit <= 0) {
            lines.push_back(paragraph);
            return;
        }
        std::vector<uint32_t> line;
        size_t i = 0;
        // The <= lets an empty paragraph run once and turns a trailing space into a last empty
        // word. For "ab cd" i takes the values 0 and 3, then 6 ends the loop.
        while (i <= paragraph.size()) {
            size_t j = i;
            while (j < paragraph.size() && paragraph[j] != ' ') ++j;
            std::vector<uint32_t> word(paragraph.begin() + static_cast<long>(i), paragraph.begin() + static_cast<long>(j));
            std::vector<uint32_t> candidate = line;
            // The space is put back only between words, so the one at a line break disappears, as
            // do spaces at the start of a wrapped paragraph. Double spaces inside a line survive
            // through the empty word between them.
            if (!candidate.empty()) candidate.push_back(' ');
            candidate.insert(candidate.end(), word.begin(), word.end());
            // With 10 per character and a limit of 50, "aa bbb cc" gives "aa", "bbb" and "cc",
            // since each joined pair would be 60 wide. An empty line accepts its word at once,
            // leaving the width to the next check.
            if (m.width(candidate) <= limit || line.empty()) {
                if (line.empty() && m.width(word) > limit) {
                    // A word wider than the limit is broken by character.
                    std::vector<uint32_t> piece;
                    for (uint32_t cp : word) {
                        piece.push_back(cp);
                        // At 10 per character and a limit of 50, "abcdefg" overflows at 'f':
                        // "abcde" is stored and 'f' starts the next piece. The size check keeps a
                        // single character wider than the limit on a line of its own, so no empty
                        // piece is stored.
                        if (m.width(piece) > limit && piece.size() > 1) {
                            piece.pop_back();
                            lines.push_back(piece);
                            piece.assign(1, cp);
                        }
                    }
                    // The remainder stays open, so the next word may still join it.
                    line = piece;
                } else {
                    line = candidate;
                }
            } else {
                // The finished line is stored and the word that did not fit opens the next one.
                lines.push_back(line);
                line = word;
            }
            i = j + 1;
        }
        lines.push_back(line);
    };
    for (uint32_t cp : text) {
        if (cp == '\n') {
            flushParagraph();
            paragraph.clear();
        } else {
            paragraph.push_back(cp);
        }
    }
    // The last paragraph has no '\n' behind it. "a\n" thus gives two lines, the second empty.
    flushParagraph();
    return lines;
}

}  // namespace

// Set this before the first label is made: labels already laid out are not measured again, and
// .fnt files already parsed stay cached under their names.
void Label::setFontFileResolver(std::function<std::string(const std::string&)> r) { resolver() = std::move(r); }

Label* Label::create() { return createObject<Label>(); }

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    // On success autorelease takes over the creator's reference; on failure nobody else holds the
    // object, so it is deleted directly.
    if (l->initWithTTF(text, fontFile, fontSize, dimensions, hAlign, vAlign)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    if (l->initWithSystemFont(text, font, fontSize, dimensions, hAlign, vAlign)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               int maxLineWidth, const Vec2& imageOffset) {
    auto* l = new Label();
    if (l->initWithBMFont(fntFile, text, hAlign, maxLineWidth)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    // This type measures with the fallback font and ignores _fontFile for metrics.
    _type = Type::SYSTEM;
    updateContent();
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    _type = Type::TTF;
    _text = text;
    _fontFile = Name(fontFile);
    // A size of zero or less becomes 12, unlike setFontSize, which ignores such a value and keeps
    // the current one.
    _fontSize = fontSize > 0 ? fontSize : 12;
    _dimensions = dimensions;
    _hAlign = hAlign;
    _vAlign = vAlign;
    updateContent();
    return true;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                               const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    // Reuses the TTF setup, then changes the type and lays out again, because the type decides
    // which font is measured. The given name stays in _fontFile and reaches the draw command,
    // while the metrics come from the fallback font.
    if (!initWithTTF(text, font, fontSize, dimensions, hAlign, vAlign)) return false;
    _type = Type::SYSTEM;
    updateContent();
    return true;
}

bool Label::initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                           int maxLineWidth) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    _type = Type::BMFONT;
    _text = text;
    _fontFile = Name(fntFile);
    _hAlign = hAlign;
    // Negative widths become 0, which means no wrapping.
    _maxLineWidth = static_cast<float>(std::max(0, maxLineWidth));
    updateContent();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    updateContent();
}

void Label::setFontSize(float size) {
    if (size <= 0) return;
    _fontSize = size;
    updateContent();
}

void Label::setTTFFontFile(const std::string& fontFile) {
    // The type changes along with the file, so this also turns a bitmap or system label into a
    // TrueType one.
    _type = Type::TTF;
    _fontFile = Name(fontFile);
    updateContent();
}

void Label::setBMFontFilePath(const std::string& fntFile) {
    _type = Type::BMFONT;
    _fontFile = Name(fntFile);
    updateContent();
}

// Counts code points, not bytes: "é\nb" is four bytes long and gives 2. Breaks added by wrapping
// are not in _text and do not matter.
int Label::getStringLength() const {
    int n = 0;
    for (uint32_t cp : decodeUtf8(_text))
        if (cp != '\n') ++n;
    return n;
}

void Label::setTextColor(const Color4B& color) { _textColor = color; }

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    _shadow = true;
    _shadowColor = color;
    _shadowOffset = offset;
}

void Label::enableGlow(const Color4B& color) {
    _glow = true;
    _glowColor = color;
}

void Label::enableOutline(const Color4B& color, int size) {
    _outline = true;
    _outlineColor = color;
    // Stored for draw only; the outline does not enlarge the content size.
    _outlineSize = size;
}

// Clears only the flags; colours, offset and outline size stay stored.
void Label::disableEffect() { _shadow = _glow = _outline = false; }

void Label::setDimensions(float width, float height) {
    // 0 on an axis means that it follows the text; a positive width also becomes the wrap limit.
    _dimensions = Size(std::max(0.0f, width), std::max(0.0f, height));
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    _maxLineWidth = std::max(0.0f, width);
    updateContent();
}

void Label::setLineHeight(float height) {
    // 0 returns to the font's own line height.
    _lineHeight = std::max(0.0f, height);
    updateContent();
}

// Picks the font in the same order as updateContent, so a change to that order has to be made in
// both.
float Label::getLineHeight() const {
    if (_lineHeight > 0) return _lineHeight;
    if (_type == Type::BMFONT) return bmFont(_fontFile.str()).lineHeight;
    FreeTypeFonts::Face* face = nullptr;
    if (_type == Type::TTF) face = FreeTypeFonts::get().face(resolveFont(_fontFile.str()));
    if (!face) face = FreeTypeFonts::get().face(kFallbackFont);
    return face ? FreeTypeFonts::lineHeight(face, _fontSize) : _fontSize * 1.2f;
}

void Label::updateContent() {
    Measure m;
    if (_type == Type::BMFONT) {
        const BMFont& font = bmFont(_fontFile.str());
        m.lineHeight = font.lineHeight;
        // Left empty when the metrics are only estimates, so the draw command names no file that
        // was not used.
        _measuredFontPath = font.ok ? Name(resolveFont(_fontFile.str())) : Name();
        _pageFile = font.page;
        // Points into the font cache, whose entries do not move.
        const BMFont* f = &font;
        m.advance = [f](uint32_t prev, uint32_t cp) {
            if (!f->ok) return kMissingBMFontAdvance;
            float a = 0;
            auto it = f->advances.find(cp);
            // A character the font does not list keeps width 0, though kerning may still apply.
            if (it != f->advances.end()) a = it->second;
            if (prev) {
                auto k = f->kerning.find({prev, cp});
                if (k != f->kerning.end()) a += k->second;
            }
            return a;
        };
    } else {
        // Clears the page a label may have kept from an earlier time as a bitmap label.
        _pageFile = Name();
        FreeTypeFonts::Face* face = nullptr;
        if (_type == Type::TTF && !_fontFile.empty()) {
            const std::string path = resolveFont(_fontFile.str());
            _measuredFontPath = Name(path);
            face = FreeTypeFonts::get().face(path);
            if (!face) logMissingOnce("font", _fontFile.str());
        }
        if (!face) {
            face = FreeTypeFonts::get().face(kFallbackFont);
            // Replaces the path set above, so that _measuredFontPath names the file that really
            // supplied the metrics.
            _measuredFontPath = face ? Name(kFallbackFont) : Name();
        }
        float size = _fontSize;
        if (face) {
            m.lineHeight = FreeTypeFonts::lineHeight(face, size);
            m.advance = [face, size](uint32_t, uint32_t cp) { return FreeTypeFonts::advance(face, cp, size); };
        } else {
            m.lineHeight = size * 1.2f;
            m.advance = [size](uint32_t, uint32_t) { return size * 0.6f; };
        }
    }
    if (_lineHeight > 0) m.lineHeight = _lineHeight;

    // An explicit width wins over the maximum line width; if both are 0, only '\n' breaks lines.
    float limit = _dimensions.width > 0 ? _dimensions.width : _maxLineWidth;
    std::vector<uint32_t> text = decodeUtf8(_text);
    float widest = 0;
    int lines = 0;
    _laidLines.clear();
    // layoutLines would return one empty line for empty text; skipping it keeps the label at zero
    // lines and zero height.
    if (!text.empty()) {
        auto laid = layoutLines(text, m, limit);
        lines = static_cast<int>(laid.size());
        for (const auto& line : laid) {
            widest = std::max(widest, m.width(line));
            std::string utf8;
            for (uint32_t cp : line) appendUtf8(utf8, cp);
            _laidLines.push_back(std::move(utf8));
        }
    }
    _lines = lines;
    _measuredLineHeight = m.lineHeight;
    // The width is rounded up to whole units: a widest line of 41.2 and three lines of 24 give 42
    // x 72. Each set dimension then replaces its own axis, even if the text is larger.
    Size size(std::ceil(widest), lines * m.lineHeight);
    if (_dimensions.width > 0) size.width = _dimensions.width;
    if (_dimensions.height > 0) size.height = _dimensions.height;
    setContentSize(size);
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (_text.empty()) return;
    DrawCommand& c = renderer->addCommand(DrawCommand::Type::Quad, this, "Label");
    Renderer::setQuad(c, transform, Rect(0, 0, _contentSize.width, _contentSize.height));
    c.text = _text;
    c.font = _fontFile;
    // A size of 0 goes with bitmap fonts, whose glyphs have a fixed size.
    c.fontSize = _type == Type::BMFONT ? 0 : _fontSize;
    c.texture = _pageFile;
    Color3B dc = displayedColorForDraw();
    // The node's colour is scaled by the text colour, with 255 as full strength: 200 and 128 give
    // 25600 / 255 = 100. Opacity is combined the same way.
    c.color = Color3B(static_cast<uint8_t>(unsigned(dc.r) * _textColor.r / 255),
                      static_cast<uint8_t>(unsigned(dc.g) * _textColor.g / 255),
                      static_cast<uint8_t>(unsigned(dc.b) * _textColor.b / 255));
    c.opacity = static_cast<uint8_t>(unsigned(displayedOpacityForDraw()) * _textColor.a / 255);
    c.blend = _blendFunc;
    c.shadow = _shadow;
    c.glow = _glow;
    c.outline = _outline;
    // The command has room for one effect colour, so glow comes before outline and outline before
    // shadow, although all three flags are passed on.
    if (_glow) c.effectColor = _glowColor;
    else if (_outline) c.effectColor = _outlineColor;
    else if (_shadow) c.effectColor = _shadowColor;
    c.shadowOffset = Vec2(_shadowOffset.width, _shadowOffset.height);
    c.outlineSize = static_cast<float>(_outlineSize);
    // The same breaks and line height that produced _contentSize, so the drawn lines agree with
    // the quad set above.
    c.textLines = _laidLines;
    c.lineHeight = _measuredLineHeight;
    c.textHAlign = static_cast<uint8_t>(_hAlign);
    c.textVAlign = static_cast<uint8_t>(_vAlign);
    c.fontPath = _measuredFontPath;
}

}  // namespace engine
