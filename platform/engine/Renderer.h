#pragma once
// The headless renderer: visit hands it draw commands, which it records for the frame instead
// of drawing. Tests (and a software rasteriser) read the record: what is drawn, in which order,
// where in the window, with which texture or frame, colour, opacity, blend and program, and
// under which clip and render target.
//
// Clipping is a stack: pushClip() opens a clip (the commands that follow are its stencil until
// beginClipContent(); the commands after that are clipped by it) and popClip() closes it;
// pushClipRect() opens a rectangular clip (scissor) whose content follows at once. Off-screen
// drawing is bracketed by pushRenderTarget()/popRenderTarget(). pushAlpha() multiplies the opacity
// of everything recorded until popAlpha() (transitions fade whole scenes with it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Name.h"
#include "engine/Node.h"

namespace engine {

class Node;

// The fields every command has, first in each command so that a quad spans few cache lines.
struct DrawCommandBase {
    enum class Type : uint8_t {
        Quad,         // a textured or coloured quad (sprites, colour layers, labels)
        Custom,       // geometry of its own (vertices), from nodes that draw shapes or particles
        ClipBegin,    // a clip opens (clipId; bounds for a rectangular clip)
        ClipContent,  // the clip's stencil is complete; its content follows
        ClipEnd,      // the clip closes
        TargetBegin,  // drawing into render target `target` starts
        TargetEnd,    // drawing into it ends
    };

    // (Renderer::addQuad writes every one of these fields: a new one is written there too.)
    Type type = Type::Quad;
    bool placeholder = false;       // the texture stands in for an image that was not found
    bool textureRotated = false;
    bool flippedX = false, flippedY = false;
    uint8_t opacity = 255;          // displayed opacity times the renderer's alpha stack
    Color3B color = Color3B::WHITE; // displayed colour
    // Clip state: how many clips enclose the command, the innermost one's id (0 none), whether the
    // command draws into that clip's stencil; for ClipBegin, whether the clip is inverted and its
    // alpha threshold.
    bool stencil = false;
    bool clipInverted = false;
    // The renderer's own bookkeeping, not part of what is drawn: the slot's label and
    // custom-geometry fields may hold values from an earlier command.
    bool extrasWritten = false;
    int clipDepth = 0;
    int clipId = 0;
    float alphaThreshold = 1;
    int tag = -1;                   // the node's tag and name at drawing time
    // Position in the frame's record.
    int index = 0;
    const char* kind = "";          // what drew it: "Sprite", "LayerColor", "Label", or a custom kind
    const Node* node = nullptr;     // identity only: the node may be gone after the frame
    const Node* batch = nullptr;    // the sprite batch node that draws it, if any
    // Names by handle; their text through the accessors below.
    Name name;
    Name texture;                   // texture key (the image path), empty for none
    Name frame;                     // sprite frame name, empty for none
    Name program;                   // shader program name, empty for the default
    Vec2 corners[4];                // world quad: bottom-left, bottom-right, top-right, top-left
    Rect localRect;                 // the node-space rectangle the corners are the image of (setQuad)
    Rect bounds;                    // axis-aligned world box around the corners (clip rectangle for ClipBegin)
    Rect textureRect;               // the part of the texture drawn, in texture pixels
    BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
    // The renderer's alpha factor when the command was recorded; endFrame() multiplies it into opacity.
    float alpha = 1;
    // Render target id (0 = the window).
    int target = 0;
};

// Aligned to cache lines: the common fields of a quad span three of them, whatever its slot.
struct alignas(64) DrawCommand : DrawCommandBase {
    // Labels.
    std::string text;               // label text
    Name font;                      // label font file (TrueType or bitmap font)
    float fontSize = 0;
    // Label effects.
    bool shadow = false, glow = false, outline = false;
    Color4B effectColor = Color4B::BLACK;
    Vec2 shadowOffset;
    float outlineSize = 0;
    // Label layout: the lines as laid out (after wrapping), top to bottom; the line height and the
    // alignment in the label's box (0 left / top, 1 centre, 2 right / bottom); the font file the
    // label was measured with, as a readable path (empty when no font file could be read).
    std::vector<std::string> textLines;
    float lineHeight = 0;
    uint8_t textHAlign = 0, textVAlign = 0;
    Name fontPath;

    // Custom geometry in world coordinates (Custom commands).
    std::vector<Vec2> vertices;
    // What the custom vertices make (draw nodes): "dot" (the centre), "segment" (the two ends) or
    // "polygon" (the outline in order, filled with colour and opacity); "" otherwise. The radius
    // of a dot or segment, or the border width of a polygon, in world points; a polygon's border
    // colour.
    const char* shape = "";
    float lineWidth = 0;
    Color4B borderColor{0, 0, 0, 0};

    // The names' text ("" for none).
    const std::string& nodeName() const { return name.str(); }
    const std::string& textureName() const { return texture.str(); }
    const std::string& frameName() const { return frame.str(); }
    const std::string& programName() const { return program.str(); }
    const std::string& fontName() const { return font.str(); }
    const std::string& fontPathName() const { return fontPath.str(); }

    // Drawn somewhere inside the window with some opacity.
    bool isOnScreen(const Size& window) const;
    // Back to a new command's values, keeping the storage of the text and vertex buffers.
    void reset() {
        resetQuad();
        resetExtras();
    }
    // The same for the common fields, and for the label and custom-geometry fields.
    void resetQuad() {
        type = Type::Quad;
        placeholder = textureRotated = flippedX = flippedY = false;
        opacity = 255;
        color = Color3B::WHITE;
        stencil = clipInverted = false;
        clipDepth = clipId = 0;
        alphaThreshold = 1;
        tag = -1;
        index = 0;
        kind = "";
        node = batch = nullptr;
        name = texture = frame = program = Name();
        for (auto& c : corners) c = Vec2();
        localRect = bounds = textureRect = Rect();
        blend = BlendFunc::ALPHA_PREMULTIPLIED;
        alpha = 1;
        target = 0;
    }
    void resetExtras();
};

class DrawRecord {
public:
    uint64_t frame() const { return _frame; }
    const Size& windowSize() const { return _window; }
    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }
    const DrawCommand& operator[](size_t i) const { return _commands[i]; }
    const DrawCommand* begin() const { return _commands.data(); }
    const DrawCommand* end() const { return _commands.data() + _count; }

    // Queries over the drawn commands (Quad and Custom only).
    const DrawCommand* findNode(const Node* node) const;
    std::vector<const DrawCommand*> withTexture(const std::string& texture) const;
    std::vector<const DrawCommand*> withFrame(const std::string& frame) const;
    std::vector<const DrawCommand*> withText(const std::string& text) const;
    std::vector<const DrawCommand*> ofKind(const std::string& kind) const;
    bool hasTexture(const std::string& texture) const { return !withTexture(texture).empty(); }
    bool hasFrame(const std::string& frame) const { return !withFrame(frame).empty(); }
    bool hasText(const std::string& text) const { return !withText(text).empty(); }
    // Number of Quad and Custom commands.
    size_t drawCount() const;
    // One line per command (for failure messages and logs).
    std::string describe() const;

private:
    friend class Renderer;
    std::vector<DrawCommand> _commands;  // slots are reused from frame to frame
    size_t _slots = 0;  // _commands.size()
    size_t _count = 0;
    uint64_t _frame = 0;
    Size _window;
};

class Renderer {
public:
    void beginFrame(uint64_t frameIndex, const Size& windowSize);
    void endFrame();

    // A new command, with the node's identity and the current clip, target and alpha state filled in.
    // The reference is valid until the next addCommand.
    DrawCommand& addCommand(DrawCommand::Type type, const Node* node, const char* kind);
    // The same for a Quad whose emitter writes none of the label or custom-geometry fields
    // (particles): those hold their defaults without being written again frame after frame, so
    // that a quad costs the record only its own fields.
    DrawCommand& addQuad(const Node* node, const char* kind) {
        DrawCommand& c = nextSlot(true);
        c.resetQuad();
        fill(c, DrawCommand::Type::Quad, node, kind);
        return c;
    }

    // What a textured or coloured quad shows.
    struct Quad {
        Rect localRect;             // in node space; the corners and bounds are its image in the world
        Name texture;
        Name frame;
        Rect textureRect;
        Color3B color = Color3B::WHITE;
        uint8_t opacity = 255;
        bool placeholder = false;
        bool textureRotated = false;
        bool flippedX = false, flippedY = false;
        BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
        const Node* batch = nullptr;
    };
    // A Quad command of a node with its world transform (sprites, colour layers), each field
    // written once. Inline: every sprite of every frame passes here.
    DrawCommand& addQuad(const Node* node, const char* kind, const AffineTransform& transform, const Quad& quad) {
        static_assert(sizeof(DrawCommandBase) == 184, "a new common field: write it here too");
        DrawCommand& c = nextSlot(true);
        fill(c, DrawCommand::Type::Quad, node, kind);
        setQuad(c, transform, quad.localRect);
        c.textureRect = quad.textureRect;
        c.blend = quad.blend;
        c.alphaThreshold = 1;
        c.batch = quad.batch;
        c.texture = quad.texture;
        c.frame = quad.frame;
        c.placeholder = quad.placeholder;
        c.textureRotated = quad.textureRotated;
        c.flippedX = quad.flippedX;
        c.flippedY = quad.flippedY;
        c.clipInverted = false;
        // The byte-sized fields last: a store to them could alias anything read after it.
        c.opacity = quad.opacity;
        c.color = quad.color;
        return c;
    }
    // Sets the corners and bounds of a command from a node-space rectangle and its world transform.
    __attribute__((always_inline)) static void setQuad(DrawCommand& cmd, const AffineTransform& transform,
                                                       const Rect& localRect) {
        // Copies first: the command's floats could otherwise alias them and be reread after each store.
        const AffineTransform t = transform;
        const Rect r = localRect;
        cmd.localRect = r;
        const Vec2 p0 = t.apply(Vec2(r.getMinX(), r.getMinY()));
        const Vec2 p1 = t.apply(Vec2(r.getMaxX(), r.getMinY()));
        const Vec2 p2 = t.apply(Vec2(r.getMaxX(), r.getMaxY()));
        const Vec2 p3 = t.apply(Vec2(r.getMinX(), r.getMaxY()));
        cmd.corners[0] = p0;
        cmd.corners[1] = p1;
        cmd.corners[2] = p2;
        cmd.corners[3] = p3;
        const float x0 = std::min(std::min(std::min(p0.x, p1.x), p2.x), p3.x);
        const float x1 = std::max(std::max(std::max(p0.x, p1.x), p2.x), p3.x);
        const float y0 = std::min(std::min(std::min(p0.y, p1.y), p2.y), p3.y);
        const float y1 = std::max(std::max(std::max(p0.y, p1.y), p2.y), p3.y);
        cmd.bounds = Rect(x0, y0, x1 - x0, y1 - y0);
    }

    int pushClip(const Node* clipper, bool inverted, float alphaThreshold);
    void beginClipContent();
    int pushClipRect(const Node* clipper, const Rect& worldRect);
    void popClip();
    int clipDepth() const { return static_cast<int>(_clips.size()); }

    void pushRenderTarget(int targetId, const Node* owner);
    void popRenderTarget();

    void pushAlpha(float alpha);
    void popAlpha();

    // Off-screen capture (render textures): the commands recorded from beginCapture() to
    // endCapture() are taken out of the frame's record and returned, renumbered from 0, with
    // `target` set to targetId. Clips and alpha levels opened before beginCapture() do not apply to
    // them. Captures nest; a new frame drops captures left open (with a log line).
    void beginCapture(int targetId);
    std::vector<DrawCommand> endCapture();
    bool isCapturing() const { return !_captures.empty(); }

    const DrawRecord& getRecord() const { return _record; }

private:
    struct Clip {
        int id;
        bool stencilPhase;
    };
    struct Capture {
        size_t start;
        std::vector<Clip> clips;
        std::vector<float> alphas;
    };

    // The next slot of the record, its label and custom-geometry fields reset (a quad's only when
    // they may have been written); the caller writes the others.
    DrawCommand& nextSlot(bool quad) {
        const size_t i = _record._count;
        if (i == _record._slots) growRecord();
        DrawCommand& c = _record._commands[i];
        if (!quad || c.extrasWritten) c.resetExtras();
        c.extrasWritten = !quad;
        return c;
    }
    void growRecord();
    // Numbers the command and writes the node's identity and the current clip, target and alpha state.
    void fill(DrawCommand& c, DrawCommand::Type type, const Node* node, const char* kind) {
        // Read first, then written: the command's fields could alias what is read.
        const int index = static_cast<int>(_record._count++);
        const int tag = node ? node->getTag() : Node::INVALID_TAG;
        const Name name = node ? node->getNameHandle() : Name();
        const Name program = node ? node->getGLProgramHandle() : Name();
        const State state = _state;
        c.index = index;
        c.type = type;
        c.kind = kind ? kind : "";
        c.node = node;
        c.tag = tag;
        c.name = name;
        c.program = program;
        c.clipDepth = state.clipDepth;
        c.clipId = state.clipId;
        c.stencil = state.stencilPhase && (type == DrawCommand::Type::Quad || type == DrawCommand::Type::Custom);
        c.target = state.target;
        c.alpha = state.alpha;
    }
    // What fill writes from the clip, target and alpha stacks, kept up to date by every change to them.
    struct State {
        int clipDepth = 0;
        int clipId = 0;
        bool stencilPhase = false;
        int target = 0;
        float alpha = 1;
    };
    void refreshState();

    DrawRecord _record;
    std::vector<Capture> _captures;
    std::vector<Clip> _clips;
    std::vector<int> _targets;
    std::vector<float> _alphas;
    State _state;
    bool _alphaUsed = false;  // an alpha level below 1 was opened during the frame
    int _nextClipId = 1;
};

}  // namespace engine
