/*
 * Draws a node's content clipped by a stencil node, and answers queries on recorded draw commands
 * about clips. The stencil is held in its own retained pointer, so lifecycle calls are passed on
 * to it by hand. visit() brackets the drawing as clip begin, stencil, content mark, content, clip
 * end. The queries replay that bracketing with a stack in walkClips, and their public overloads
 * accept either a DrawRecord or a plain vector of commands.
 */
#include "engine/ClippingNode.h"

#include <string>

namespace engine {

ClippingNode* ClippingNode::create() { return createObject<ClippingNode>(); }

ClippingNode* ClippingNode::create(Node* stencil) { return createObject<ClippingNode>(stencil); }

// Without a stencil the node draws unclipped until setStencil supplies one.
bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

ClippingNode::~ClippingNode() {
    if (_stencil) _stencil->release();
}

void ClippingNode::setStencil(Node* stencil) {
    // Setting the same stencil again must not send it through exit and enter.
    if (stencil == _stencil) return;
    if (stencil) stencil->retain();
    if (_stencil) {
        // The old stencil gets its exit calls only if this node is running, and before the
        // release, which may destroy it.
        if (_running) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil && _running) {
        _stencil->onEnter();
        // A stencil set in mid-transition gets this call later, through onEnterTransitionDidFinish
        // below.
        if (_isTransitionFinished) _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // On entering, the node goes before its stencil; the exit methods reverse that order.
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (_stencil) _stencil->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // A hidden node skips its stencil too, and opens no clip.
    if (!_visible) return;
    if (!_stencil) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The stencil stands in the clipping node's space.
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    RefPtr<Node> keep(_stencil);  // the stencil may be replaced by code run from a visit
    // Each pushClip needs its popClip, with beginClipContent between stencil and content;
    // otherwise later drawing would land in the wrong phase or clip.
    renderer->pushClip(this, _inverted, _alphaThreshold);
    _stencil->visit(renderer, world, parentFlags);
    renderer->beginClipContent();
    // Passed the parent's transform, just as in the unclipped branch; only the stencil is handed
    // the combined one.
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->popClip();
}

// ---- record queries ----

namespace {
bool isDrawing(const DrawCommand& c) {
    return c.type == DrawCommand::Type::Quad || c.type == DrawCommand::Type::Custom;
}

// One clip open at the current point of the walk. stencilPhase holds from the clip's begin to its
// content mark.
struct OpenClip {
    int id;
    bool stencilPhase;
};

// Walks the record keeping the stack of open clips; fn(index, command, stack) for each drawing
// command.
template <typename Commands, typename Fn>
void walkClips(const Commands& record, Fn&& fn) {
    // The outermost clip is at the front and the innermost at the back, so content marks and ends
    // act on the back.
    std::vector<OpenClip> open;
    for (size_t i = 0; i < record.size(); ++i) {
        const DrawCommand& c = record[i];
        switch (c.type) {
            case DrawCommand::Type::ClipBegin:
                // A rectangular clip has no stencil phase.
                open.push_back({c.clipId, std::string(c.kind) != "ClipRect"});
                break;
            case DrawCommand::Type::ClipContent:
                // A content mark or an end with no clip open is ignored, so an unbalanced record
                // does not touch an empty stack.
                if (!open.empty()) open.back().stencilPhase = false;
                break;
            case DrawCommand::Type::ClipEnd:
                if (!open.empty()) open.pop_back();
                break;
            default:
                if (isDrawing(c)) fn(i, c, open);
                break;
        }
    }
}
// Returns the first match as a pointer into the record, so it lasts only as long as that command
// stays in place.
template <typename Commands>
const DrawCommand* findClipBeginIn(const Commands& record, int clipId) {
    for (size_t i = 0; i < record.size(); ++i) {
        const DrawCommand& c = record[i];
        if (c.type == DrawCommand::Type::ClipBegin && c.clipId == clipId) return &c;
    }
    return nullptr;
}

template <typename Commands>
std::vector<const DrawCommand*> stencilCommandsIn(const Commands& record, int clipId) {
    std::vector<const DrawCommand*> out;
    walkClips(record, [&](size_t, const DrawCommand& c, const std::vector<OpenClip>& open) {
        for (const OpenClip& o : open)
            if (o.id == clipId) {
                // Only the phase of the requested clip counts: drawing inside another clip nested
                // in its stencil is included as well.
                if (o.stencilPhase) out.push_back(&c);
                break;
            }
    });
    return out;
}

template <typename Commands>
std::vector<const DrawCommand*> clippedCommandsIn(const Commands& record, int clipId) {
    std::vector<const DrawCommand*> out;
    walkClips(record, [&](size_t, const DrawCommand& c, const std::vector<OpenClip>& open) {
        // Phases are checked from the requested clip inwards. If clip 2 lies in the content of
        // clip 1, drawing of clip 2's stencil is content of neither, while its content belongs to
        // both. Clips further out are not checked, so a clip used within another's stencil still
        // reports its own content.
        for (size_t k = 0; k < open.size(); ++k) {
            if (open[k].id != clipId) continue;
            // Content of the clip: neither its stencil nor the stencil of a clip nested in it.
            bool inStencil = false;
            for (size_t m = k; m < open.size(); ++m) inStencil = inStencil || open[m].stencilPhase;
            if (!inStencil) out.push_back(&c);
            break;
        }
    });
    return out;
}

template <typename Commands>
std::vector<int> enclosingClipsIn(const Commands& record, size_t index) {
    std::vector<int> out;
    // Ids come outermost first, including clips still in their stencil phase. The callback runs
    // only for drawing commands, so the index of a clip mark, or one past the end, gives an empty
    // list.
    walkClips(record, [&](size_t i, const DrawCommand&, const std::vector<OpenClip>& open) {
        if (i != index) return;
        for (const OpenClip& o : open) out.push_back(o.id);
    });
    return out;
}

}  // namespace

// The pointers these queries return refer to commands in the record passed in, so the caller must
// keep it alive and unchanged while using them.
const DrawCommand* findClipBegin(const DrawRecord& r, int clipId) { return findClipBeginIn(r, clipId); }
const DrawCommand* findClipBegin(const std::vector<DrawCommand>& r, int clipId) { return findClipBeginIn(r, clipId); }
std::vector<const DrawCommand*> stencilCommands(const DrawRecord& r, int clipId) { return stencilCommandsIn(r, clipId); }
std::vector<const DrawCommand*> stencilCommands(const std::vector<DrawCommand>& r, int clipId) {
    return stencilCommandsIn(r, clipId);
}
std::vector<const DrawCommand*> clippedCommands(const DrawRecord& r, int clipId) { return clippedCommandsIn(r, clipId); }
std::vector<const DrawCommand*> clippedCommands(const std::vector<DrawCommand>& r, int clipId) {
    return clippedCommandsIn(r, clipId);
}
std::vector<int> enclosingClips(const DrawRecord& r, size_t index) { return enclosingClipsIn(r, index); }
std::vector<int> enclosingClips(const std::vector<DrawCommand>& r, size_t index) { return enclosingClipsIn(r, index); }

}  // namespace engine
