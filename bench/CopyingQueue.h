// A render queue for frame benchmarks: it copies every vertex it is given into one buffer, as a
// renderer fills its vertex buffer, and counts quads and batches; a batch is a run of quads with the
// same texture and blending, as the SDL renderer groups them into one call.
#pragma once

#include <vector>

#include "engine/RenderQueue.h"

namespace bench {

struct CopyingQueue : eng::RenderQueue {
    std::vector<eng::Vertex> vertices;
    const eng::Texture2D* texture = nullptr;
    eng::BlendMode blend = eng::BlendMode::Normal;
    int quads = 0;
    int batches = 0;

    void beginFrame() {
        vertices.clear();
        quads = 0;
        batches = 0;
    }
    void submitQuads(const eng::Texture2D* t, eng::BlendMode b, const eng::Vertex* v, int n) override {
        if (quads == 0 || t != texture || b != blend) {
            ++batches;
            texture = t;
            blend = b;
        }
        vertices.insert(vertices.end(), v, v + 4 * n);
        quads += n;
    }
};

}  // namespace bench
