// A scene is the root of what the director shows; its content size is the visible size.
#pragma once

#include "engine/Node.h"

namespace eng {

class Scene : public Node {
public:
    // A new empty scene of the visible size.
    static RefPtr<Scene> create();
    bool init() override;

protected:
    Scene() = default;
};

}  // namespace eng
