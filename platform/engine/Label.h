#pragma once
// Text labels: TrueType (font file and size) or bitmap font (a .fnt file in the text format).
//
// Content size: lines are split at '\n' and, when a width is set (dimensions or max line width),
// wrapped at spaces. Each line is as wide as its glyph advances; the height is the number of lines
// times the line height. The advances and the line height come from the font file when it can be
// read: for TrueType through FreeType at the label's size; for a bitmap font from its "common
// lineHeight" and per-character "xadvance" (plus kerning). When the font cannot be read:
//   - TrueType: the metrics of the fallback font kFallbackFont at the same size, or, when even that
//     is missing, an advance of 0.6 x size a character and a line height of 1.2 x size;
//   - bitmap font: an advance of kMissingBMFontAdvance a character and a line height of
//     kMissingBMFontLineHeight;
// with one log line per missing font file.
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static constexpr const char* kFallbackFont = ENGINE_DEFAULT_FONT_DIR "/DejaVuSans.ttf";
    static constexpr float kMissingBMFontLineHeight = 32;
    static constexpr float kMissingBMFontAdvance = 16;

    enum class Type { TTF, BMFONT, SYSTEM };

    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    // A font by family name (measured with the fallback font).
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlign, TextVAlignment vAlign);
    bool initWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign, int maxLineWidth);

    // How font names become readable file paths. The default is the resource search of
    // FileUtils::fullPathForFilename (the name itself when nothing is found); tests may replace it.
    static void setFontFileResolver(std::function<std::string(const std::string&)> resolver);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    Type getLabelType() const { return _type; }
    const std::string& getFontFile() const { return _fontFile.str(); }
    float getFontSize() const { return _fontSize; }
    void setFontSize(float size);
    void setTTFFontFile(const std::string& fontFile);
    void setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return _fontFile.str(); }
    // UTF-8 code points in the text (without line breaks).
    int getStringLength() const;
    int getStringNumLines() const { return _lines; }

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2), int blur = 0);
    void enableGlow(const Color4B& color);
    void enableOutline(const Color4B& color, int size = -1);
    void disableEffect();
    bool isShadowEnabled() const { return _shadow; }
    bool isGlowEnabled() const { return _glow; }

    void setAlignment(TextHAlignment h) { _hAlign = h; }
    void setAlignment(TextHAlignment h, TextVAlignment v) { _hAlign = h; _vAlign = v; }
    void setHorizontalAlignment(TextHAlignment h) { _hAlign = h; }
    void setVerticalAlignment(TextVAlignment v) { _vAlign = v; }
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // 0 = the font's own line height.
    void setLineHeight(float height);
    float getLineHeight() const;

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

protected:
    void updateContent();

    Type _type = Type::TTF;
    std::string _text;
    Name _fontFile;
    float _fontSize = 12;
    Size _dimensions;
    float _maxLineWidth = 0;
    float _lineHeight = 0;
    int _lines = 0;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    bool _shadow = false, _glow = false, _outline = false;
    Color4B _shadowColor = Color4B::BLACK, _glowColor = Color4B::BLACK, _outlineColor = Color4B::BLACK;
    Size _shadowOffset;
    int _outlineSize = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    // What updateContent measured, for the draw record: the laid-out lines (UTF-8), the line
    // height, the font file read (empty when none could be read) and a bitmap font's page image.
    std::vector<std::string> _laidLines;
    float _measuredLineHeight = 0;
    Name _measuredFontPath;
    Name _pageFile;
};

}  // namespace engine
