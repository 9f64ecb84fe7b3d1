#pragma once
// The root of a scene graph run by the director. It covers the window: its content size is the
// window size and its position is its lower left corner.
#include "engine/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

}  // namespace engine
