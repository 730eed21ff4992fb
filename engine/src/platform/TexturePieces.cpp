#include "engine/platform/TexturePieces.h"

#include <algorithm>
#include <cmath>

namespace eng {

std::vector<TexturePiece> texturePieces(int width, int height, size_t maxBytes) {
    std::vector<TexturePiece> out;
    if (width <= 0 || height <= 0) {
        return out;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (rowBytes * static_cast<size_t>(height) <= maxBytes) {
        out.push_back({0, height, 0, height});
        return out;
    }
    const int stored = static_cast<int>(std::max<size_t>(2 * kTexturePieceOverlap + 1, maxBytes / rowBytes));
    const int rows = stored - 2 * kTexturePieceOverlap;
    for (int first = 0; first < height; first += rows) {
        const int end = std::min(height, first + rows);
        out.push_back({first, end, std::max(0, first - kTexturePieceOverlap),
                       std::min(height, end + kTexturePieceOverlap)});
    }
    return out;
}

namespace {

float mix(float a, float b, float t) {
    return t <= 0.f ? a : t >= 1.f ? b : a + (b - a) * t;
}

uint8_t mixChannel(uint8_t a, uint8_t b, float t) {
    return a == b ? a : static_cast<uint8_t>(std::lround(mix(a, b, t)));
}

Vertex mixVertex(const Vertex& a, const Vertex& b, float t) {
    Vertex o;
    o.x = mix(a.x, b.x, t);
    o.y = mix(a.y, b.y, t);
    o.u = mix(a.u, b.u, t);
    o.v = mix(a.v, b.v, t);
    o.r = mixChannel(a.r, b.r, t);
    o.g = mixChannel(a.g, b.g, t);
    o.b = mixChannel(a.b, b.b, t);
    o.a = mixChannel(a.a, b.a, t);
    return o;
}

// The piece holding row `row` (the row just below it, with `below`). Every piece but the last
// draws as many rows as the first.
size_t pieceAt(const std::vector<TexturePiece>& pieces, float row, bool below) {
    const int rows = pieces.front().endRow;
    const int at = below ? static_cast<int>(std::ceil(row)) - 1 : static_cast<int>(row);
    return static_cast<size_t>(std::clamp(at / rows, 0, static_cast<int>(pieces.size()) - 1));
}

float inPiece(float v, float height, const TexturePiece& p) {
    return std::clamp((v * height - static_cast<float>(p.storedFirst)) / static_cast<float>(p.storedRows()),
                      0.f, 1.f);
}

}  // namespace

int splitByPieces(const Vertex* q, int height, const std::vector<TexturePiece>& pieces, bool pixelRows,
                  PieceOut out, void* context) {
    if (pieces.empty() || height <= 0 || !q) {
        return 0;
    }
    const auto h = static_cast<float>(height);
    // v changes from bottom to top, or (a frame stored turned) from left to right.
    const bool turned = q[0].v != q[1].v;
    const Vertex& a0 = q[0];
    const Vertex& a1 = turned ? q[2] : q[1];
    const Vertex& b0 = turned ? q[1] : q[2];
    const Vertex& b1 = q[3];
    const float r0 = a0.v * h;
    const float r1 = b0.v * h;
    const float lo = std::clamp(std::min(r0, r1), 0.f, h);
    const float hi = std::clamp(std::max(r0, r1), 0.f, h);
    const size_t first = pieceAt(pieces, lo, false);
    const size_t last = std::max(first, pieceAt(pieces, hi, true));
    if (first == last) {
        Vertex sub[4] = {q[0], q[1], q[2], q[3]};
        for (Vertex& v : sub) {
            v.v = inPiece(v.v, h, pieces[first]);
        }
        out(context, first, sub);
        return 1;
    }

    // Upright in the frame: rows of pixels run along the cuts (py = -y). The rasteriser puts the
    // whole quad on the rows from its top edge truncated, as many as its height truncated, and
    // spreads the texture evenly over them: so do the parts.
    const bool snap = pixelRows && !turned && a0.y == a1.y && b0.y == b1.y && a0.x == b0.x && a1.x == b1.x;
    const float top = std::min(-a0.y, -b0.y);
    const auto snappedTop = static_cast<float>(static_cast<int>(top));
    const float snappedBottom =
        snappedTop + static_cast<float>(static_cast<int>(std::max(-a0.y, -b0.y) - top));
    const float pa = -a0.y > -b0.y ? snappedBottom : snappedTop;  // the a edge's row, and the b edge's
    const float pb = -a0.y > -b0.y ? snappedTop : snappedBottom;

    struct Cut {
        Vertex e0, e1;
        float row;  // the pixel row it lies on, when snapped
    };
    auto cutAt = [&](float t, float row) {
        Cut c{mixVertex(a0, b0, t), mixVertex(a1, b1, t), row};
        if (snap) {
            c.e0.y = c.e1.y = -row;
        }
        return c;
    };
    const bool rising = r1 >= r0;  // rows grow from the a edge to the b edge
    Cut previous = cutAt(0.f, pa);
    int parts = 0;
    for (size_t k = 0; k <= last - first; ++k) {
        const size_t piece = rising ? first + k : last - k;
        Cut next;
        if (k == last - first) {
            next = cutAt(1.f, pb);
        } else {
            const float row = static_cast<float>(rising ? pieces[piece].endRow : pieces[piece].firstRow);
            float t = (row - r0) / (r1 - r0);
            float pixel = 0.f;
            if (snap) {
                pixel = std::clamp(std::round(pa + (pb - pa) * t), snappedTop, snappedBottom);
                t = pb != pa ? (pixel - pa) / (pb - pa) : t;
            }
            next = cutAt(t, pixel);
        }
        if (!(snap && next.row == previous.row)) {
            Vertex sub[4];
            sub[0] = previous.e0;
            sub[turned ? 2 : 1] = previous.e1;
            sub[turned ? 1 : 2] = next.e0;
            sub[3] = next.e1;
            for (Vertex& v : sub) {
                v.v = inPiece(v.v, h, pieces[piece]);
            }
            out(context, piece, sub);
            ++parts;
        }
        previous = next;
    }
    return parts;
}

}  // namespace eng
