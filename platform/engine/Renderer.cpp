/*
 * Turns a frame's draw calls into a flat list of commands and answers queries over it. Between
 * beginFrame and endFrame, every added command takes the next slot and is stamped with the current
 * clip, target and alpha, which refreshState condenses from three stacks. Code that changes a
 * stack must therefore refresh before the next command is added. Whether a push or pop comes
 * before or after its marker command decides which state that marker carries. Captures borrow the
 * tail of the same list and cut it off again when they end.
 */
#include "engine/Renderer.h"

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

// Tests only the bounding box against the window. Enclosing clips are not considered, so a quad
// that its clip hides completely still counts. Alpha levels are reflected in opacity only after
// endFrame.
bool DrawCommand::isOnScreen(const Size& window) const {
    if (type != Type::Quad && type != Type::Custom) return false;
    if (opacity == 0 || target != 0) return false;
    return bounds.intersectsRect(Rect(0, 0, window.width, window.height));
}

// Quads added through addQuad rely on these defaults without writing them, so a field added to the
// label or geometry group must be reset here too. Clearing the strings and vectors, rather than
// replacing them, lets a reused slot keep its buffers.
void DrawCommand::resetExtras() {
    text.clear();
    font = Name();
    fontSize = 0;
    shadow = glow = outline = false;
    effectColor = Color4B::BLACK;
    shadowOffset = Vec2();
    outlineSize = 0;
    textLines.clear();
    lineHeight = 0;
    textHAlign = textVAlign = 0;
    fontPath = Name();
    vertices.clear();
    shape = "";
    lineWidth = 0;
    borderColor = Color4B(0, 0, 0, 0);
}

namespace {
bool isDrawing(const DrawCommand& c) { return c.type == DrawCommand::Type::Quad || c.type == DrawCommand::Type::Custom; }
}  // namespace

// Returns the earliest command in draw order. The pointer refers to a record slot, so it must not
// be kept once recording resumes.
const DrawCommand* DrawRecord::findNode(const Node* node) const {
    for (const auto& c : *this)
        if (isDrawing(c) && c.node == node) return &c;
    return nullptr;
}

std::vector<const DrawCommand*> DrawRecord::withTexture(const std::string& texture) const {
    // A name never interned was never drawn (and "" matches the commands without a texture).
    const Name handle = Name::lookup(texture);
    std::vector<const DrawCommand*> out;
    if (handle.empty() && !texture.empty()) return out;
    for (const auto& c : *this)
        if (isDrawing(c) && c.texture == handle) out.push_back(&c);
    return out;
}

std::vector<const DrawCommand*> DrawRecord::withFrame(const std::string& frame) const {
    const Name handle = Name::lookup(frame);
    std::vector<const DrawCommand*> out;
    if (handle.empty() && !frame.empty()) return out;
    for (const auto& c : *this)
        if (isDrawing(c) && c.frame == handle) out.push_back(&c);
    return out;
}

// Unlike withTexture and withFrame, an empty argument matches nothing here, because commands
// without text are skipped first.
std::vector<const DrawCommand*> DrawRecord::withText(const std::string& text) const {
    std::vector<const DrawCommand*> out;
    for (const auto& c : *this)
        if (isDrawing(c) && !c.text.empty() && c.text == text) out.push_back(&c);
    return out;
}

// Compares the characters, not the pointers; fill replaces a null kind with "", so the comparison
// has a string to read.
std::vector<const DrawCommand*> DrawRecord::ofKind(const std::string& kind) const {
    std::vector<const DrawCommand*> out;
    for (const auto& c : *this)
        if (isDrawing(c) && kind == c.kind) out.push_back(&c);
    return out;
}

size_t DrawRecord::drawCount() const {
    size_t n = 0;
    for (const auto& c : *this)
        if (isDrawing(c)) ++n;
    return n;
}

std::string DrawRecord::describe() const {
    // Indexed by the numeric value of Type, so the order must follow the enum.
    static const char* typeNames[] = {"quad", "custom", "clip-begin", "clip-content", "clip-end", "target-begin",
                                      "target-end"};
    std::string out;
    char buf[256];
    for (const auto& c : *this) {
        std::snprintf(buf, sizeof buf, "#%d %s %s tag=%d (%.1f,%.1f %.1fx%.1f) op=%d rgb=%d,%d,%d clip=%d/%d%s", c.index,
                      typeNames[static_cast<int>(c.type)], c.kind, c.tag, c.bounds.origin.x, c.bounds.origin.y,
                      c.bounds.size.width, c.bounds.size.height, c.opacity, c.color.r, c.color.g, c.color.b,
                      c.clipDepth, c.clipId, c.stencil ? " stencil" : "");
        out += buf;
        if (!c.name.empty()) out += " name=" + c.nodeName();
        if (!c.texture.empty()) out += " texture=" + c.textureName();
        if (!c.frame.empty()) out += " frame=" + c.frameName();
        if (!c.text.empty()) out += " text=\"" + c.text + "\"";
        if (c.placeholder) out += " placeholder";
        out += "\n";
    }
    return out;
}

void Renderer::beginFrame(uint64_t frameIndex, const Size& windowSize) {
    if (!_captures.empty()) {
        log("Renderer: %zu off-screen capture(s) left open at the start of a frame; dropped", _captures.size());
        _captures.clear();
    }
    // Only the count goes back to zero. The commands stay allocated, and nextSlot resets them as
    // they are taken again.
    _record._count = 0;
    _record._frame = frameIndex;
    _record._window = windowSize;
    _clips.clear();
    _targets.clear();
    _alphas.clear();
    refreshState();
    // Ids start at 1 because 0 means no clip. They are unique within a frame, captures included,
    // but repeat from frame to frame.
    _nextClipId = 1;
}

void Renderer::endFrame() {
    if (_alphaUsed) {
        for (size_t i = 0; i < _record._count; ++i) {
            DrawCommand& c = _record._commands[i];
            // Applied this late because emitters set opacity after the command has been stamped
            // with its alpha. The 0.5 rounds to nearest: opacity 255 at alpha 0.5 gives 128.
            if (c.alpha < 1.0f) c.opacity = static_cast<uint8_t>(c.opacity * c.alpha + 0.5f);
        }
        _alphaUsed = false;
    }
    if (!_clips.empty() || !_targets.empty() || !_alphas.empty()) {
        log("Renderer: frame ended with %zu clip(s), %zu target(s) and %zu alpha level(s) still open", _clips.size(),
            _targets.size(), _alphas.size());
        _clips.clear();
        _targets.clear();
        _alphas.clear();
        refreshState();
    }
}

// The reset has to come before fill, which would otherwise have its stamped state wiped. Passing
// false also marks the slot's extra fields as written, so a later quad in this slot clears them.
DrawCommand& Renderer::addCommand(DrawCommand::Type type, const Node* node, const char* kind) {
    DrawCommand& c = nextSlot(false);
    c.resetQuad();
    fill(c, type, node, kind);
    return c;
}

// Empty stacks give the neutral values: clip 0, target 0 (the window) and alpha 1.
void Renderer::refreshState() {
    _state.clipDepth = static_cast<int>(_clips.size());
    _state.clipId = _clips.empty() ? 0 : _clips.back().id;
    _state.stencilPhase = !_clips.empty() && _clips.back().stencilPhase;
    _state.target = _targets.empty() ? 0 : _targets.back();
    _state.alpha = _alphas.empty() ? 1.0f : _alphas.back();
}

// May move the whole vector, which is why references to earlier commands do not survive an added
// command. The slot count has to match the vector's size, since nextSlot compares against it.
void Renderer::growRecord() {
    _record._commands.emplace_back();
    _record._slots = _record._commands.size();
}

// The marker is added before the push, so its depth is that of the surrounding clips, while its id
// is overwritten with the new clip's.
int Renderer::pushClip(const Node* clipper, bool inverted, float alphaThreshold) {
    DrawCommand& c = addCommand(DrawCommand::Type::ClipBegin, clipper, "Clip");
    int id = _nextClipId++;
    c.clipId = id;
    c.clipInverted = inverted;
    c.alphaThreshold = alphaThreshold;
    _clips.push_back({id, true});
    refreshState();
    return id;
}

void Renderer::beginClipContent() {
    if (_clips.empty()) return;
    // Ends the stencil phase before the marker is added, so that drawing from here on is stamped
    // as content. The clip is still open, so the marker carries its id and depth.
    _clips.back().stencilPhase = false;
    refreshState();
    addCommand(DrawCommand::Type::ClipContent, nullptr, "Clip");
}

int Renderer::pushClipRect(const Node* clipper, const Rect& worldRect) {
    DrawCommand& c = addCommand(DrawCommand::Type::ClipBegin, clipper, "ClipRect");
    int id = _nextClipId++;
    c.clipId = id;
    c.bounds = worldRect;
    // A rectangle needs no stencil drawing, so its phase starts as false and beginClipContent is
    // not required.
    _clips.push_back({id, false});
    refreshState();
    return id;
}

void Renderer::popClip() {
    if (_clips.empty()) {
        log("Renderer: popClip without an open clip");
        return;
    }
    int id = _clips.back().id;
    _clips.pop_back();
    // With the clip already popped, the end marker gets the outer depth, matching its begin
    // marker; the closed clip's id is then put back by hand.
    refreshState();
    DrawCommand& c = addCommand(DrawCommand::Type::ClipEnd, nullptr, "Clip");
    c.clipId = id;
}

void Renderer::pushRenderTarget(int targetId, const Node* owner) {
    _targets.push_back(targetId);
    // Refreshed before the marker is added, so that TargetBegin carries the new target's id.
    // popRenderTarget adds its marker before popping for the same reason.
    refreshState();
    addCommand(DrawCommand::Type::TargetBegin, owner, "RenderTarget");
}

void Renderer::popRenderTarget() {
    if (_targets.empty()) {
        log("Renderer: popRenderTarget without an open target");
        return;
    }
    addCommand(DrawCommand::Type::TargetEnd, nullptr, "RenderTarget");
    _targets.pop_back();
    refreshState();
}

void Renderer::pushAlpha(float alpha) {
    float base = _alphas.empty() ? 1.0f : _alphas.back();
    _alphas.push_back(base * clampf(alpha, 0, 1));
    _alphaUsed = _alphaUsed || _alphas.back() < 1.0f;
    refreshState();
}

void Renderer::popAlpha() {
    if (!_alphas.empty()) _alphas.pop_back();
    refreshState();
}

// Sets the open clips and alpha levels aside so that the captured commands start from a neutral
// state. Targets stay on their stack, with the capture's own id on top.
void Renderer::beginCapture(int targetId) {
    _captures.push_back({_record._count, std::move(_clips), std::move(_alphas)});
    // A moved-from vector has no guaranteed contents, so both are emptied explicitly.
    _clips.clear();
    _alphas.clear();
    _targets.push_back(targetId);
    refreshState();
}

std::vector<DrawCommand> Renderer::endCapture() {
    std::vector<DrawCommand> out;
    if (_captures.empty()) {
        log("Renderer: endCapture without an open capture");
        return out;
    }
    Capture capture = std::move(_captures.back());
    _captures.pop_back();
    if (!_clips.empty()) log("Renderer: off-screen capture ended with %zu clip(s) still open", _clips.size());
    size_t start = std::min(capture.start, _record._count);
    out.reserve(_record._count - start);
    for (size_t i = start; i < _record._count; ++i) {
        // Copied rather than moved, so that the record's slot keeps its buffers for reuse.
        out.push_back(_record._commands[i]);
        out.back().index = static_cast<int>(i - start);
    }
    // Drops the captured commands from the frame; the next command added overwrites the first of
    // them.
    _record._count = start;
    _clips = std::move(capture.clips);
    _alphas = std::move(capture.alphas);
    if (!_targets.empty()) _targets.pop_back();
    refreshState();
    return out;
}

}  // namespace engine
