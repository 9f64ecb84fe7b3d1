#pragma once
// Draws its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil is any node (a sprite, a node holding hole sprites, a draw node); it is not a child,
// but it enters and leaves the scene with the clipping node, so its actions run and children
// added to it later (holes scratched into a cover) count from the next frame on. With an alpha
// threshold below 1 only the stencil's pixels whose alpha is above the threshold count.
//
// In the draw record a clip is: ClipBegin (the clipping node, its clip id, whether it is
// inverted and its alpha threshold), the stencil's commands (stencil = true), ClipContent, the
// children's commands, ClipEnd. Every command inside carries the innermost clip's id and the clip
// depth; the helpers below answer which clips enclose a command and what a stencil holds.
//
// Without a stencil the children are drawn unclipped. A hidden stencil draws nothing: the
// children are then hidden, or, inverted, all shown.
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override;
    bool init(Node* stencil);
    ~ClippingNode() override;

    // Retained; may be replaced while shown.
    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }
    // 0..1; 1 (the default) counts every drawn pixel of the stencil.
    void setAlphaThreshold(float threshold) { _alphaThreshold = clampf(threshold, 0, 1); }
    float getAlphaThreshold() const { return _alphaThreshold; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    Node* _stencil = nullptr;  // retained
    bool _inverted = false;
    float _alphaThreshold = 1;
};

// ---- reading clips back from a draw record or a render texture's commands ----

// The ClipBegin command of a clip id, or nullptr.
const DrawCommand* findClipBegin(const DrawRecord& record, int clipId);
const DrawCommand* findClipBegin(const std::vector<DrawCommand>& commands, int clipId);
// The drawing commands of the clip's stencil, in order.
std::vector<const DrawCommand*> stencilCommands(const DrawRecord& record, int clipId);
std::vector<const DrawCommand*> stencilCommands(const std::vector<DrawCommand>& commands, int clipId);
// The drawing commands clipped by the clip: its content, including the content of clips nested in
// it (not their stencils).
std::vector<const DrawCommand*> clippedCommands(const DrawRecord& record, int clipId);
std::vector<const DrawCommand*> clippedCommands(const std::vector<DrawCommand>& commands, int clipId);
// The ids of the clips that enclose the command at index, outermost first.
std::vector<int> enclosingClips(const DrawRecord& record, size_t index);
std::vector<int> enclosingClips(const std::vector<DrawCommand>& commands, size_t index);

}  // namespace engine
