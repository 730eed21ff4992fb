// A big texture is kept by a drawing backend as several textures, bands of whole rows drawn as one:
// making a texture costs about as much as filling it (the driver clears, or the system faults in, all
// of its fresh memory in one call), so a sheet made in one piece would make one frame long, however
// its rows were spread. Each band also holds a row of each neighbour, so that filtering across a
// band's edge reads the next band's row as the whole texture would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/RenderQueue.h"

namespace eng {

// The most bytes a band holds (its extra rows included).
constexpr size_t kTexturePieceBytes = size_t(4) << 20;
// Rows of its neighbours a band holds either side.
constexpr int kTexturePieceOverlap = 1;

struct TexturePiece {
    int firstRow = 0;  // the picture rows it draws, [firstRow, endRow)
    int endRow = 0;
    int storedFirst = 0;  // the picture rows it holds, [storedFirst, storedEnd)
    int storedEnd = 0;
    int storedRows() const { return storedEnd - storedFirst; }
};

// The bands of a width x height picture of at most `maxBytes` each (at least one row): one band of
// every row when the picture fits, none when it is empty.
std::vector<TexturePiece> texturePieces(int width, int height, size_t maxBytes = kTexturePieceBytes);

// Splits the quad `q` (bottom-left, bottom-right, top-left, top-right: a parallelogram whose frame is
// an upright rectangle of the texture, possibly stored turned) of a `height`-row texture kept as
// `pieces`, calling out(pieceIndex, subQuad) for each band it draws from, v in that band's rows.
// Two neighbouring parts share their edge exactly. With `pixelRows` (x, -y are frame pixels), the
// parts of a quad upright in the frame meet on a whole pixel row and span the rows a rasteriser that
// truncates a rectangle's edges gives the whole quad, so that none leaves a row out between them.
// Returns the number of parts.
using PieceOut = void (*)(void* context, size_t piece, const Vertex* subQuad);
// (Quads wholly within one piece's rows, most of them, are better put through PieceWindow below.)
int splitByPieces(const Vertex* q, int height, const std::vector<TexturePiece>& pieces, bool pixelRows,
                  PieceOut out, void* context);

template <class F>
int splitByPieces(const Vertex* q, int height, const std::vector<TexturePiece>& pieces, bool pixelRows,
                  F&& out) {
    return splitByPieces(
        q, height, pieces, pixelRows,
        [](void* c, size_t piece, const Vertex* sub) {
            (*static_cast<std::remove_reference_t<F>*>(c))(piece, sub);
        },
        static_cast<void*>(&out));
}

// Where a texture on its way up stands, piece by piece. The backends keep the pieces' own textures
// and share the pacing (spendOn).
struct PieceProgress {
    std::vector<TexturePiece> pieces;
    size_t made = 0;   // pieces made so far; the last one made is being filled
    int rowsDone = 0;  // of the last piece made
    bool pieceFilled() const { return made > 0 && rowsDone >= pieces[made - 1].storedRows(); }
    bool finished() const { return made == pieces.size() && (made == 0 || pieceFilled()); }
};

// Spends up to `left` bytes of a frame's upload budget of `budget` on `p` (a picture `width` wide):
// makes each piece when it is due with makePiece() (false when the backend cannot), and fills the
// last piece made with fillRows(n), which fills up to n rows and returns how many it did. Making a
// piece counts as much as its pixels, all at once: one that does not fit what is left waits for a
// call of its own. `left` goes down and `spent` up by the bytes made and filled. False when a piece
// could not be made; pass SIZE_MAX for both budgets to finish at once.
template <class Make, class Fill>
bool spendOn(PieceProgress& p, int width, size_t budget, size_t& left, size_t& spent, Make&& makePiece,
             Fill&& fillRows) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    while (left > 0 && !p.finished()) {
        if (p.made == 0 || p.pieceFilled()) {
            const size_t bytes = static_cast<size_t>(p.pieces[p.made].storedRows()) * rowBytes;
            if (bytes > left && left < budget) {
                return true;
            }
            if (!makePiece()) {
                return false;
            }
            ++p.made;
            p.rowsDone = 0;
            spent += bytes;
            left -= std::min(left, bytes);
            continue;
        }
        const auto rows = static_cast<int>(std::max<size_t>(1, std::min<size_t>(left / rowBytes, 1 << 30)));
        const auto filled = static_cast<size_t>(fillRows(rows));
        p.rowsDone += static_cast<int>(filled);
        spent += filled * rowBytes;
        left -= std::min(left, filled * rowBytes);
    }
    return true;
}

// The texture coordinates one piece draws, and how a v of the whole texture maps into it: the short
// way for a quad whose rows all lie in the piece.
struct PieceWindow {
    float lo = 1.f, hi = 0.f;  // v of the whole texture; empty until set
    float scale = 1.f, offset = 0.f;
    PieceWindow() = default;
    PieceWindow(const TexturePiece& piece, int height)
        : lo(static_cast<float>(piece.firstRow) / static_cast<float>(height)),
          hi(static_cast<float>(piece.endRow) / static_cast<float>(height)),
          scale(static_cast<float>(height) / static_cast<float>(piece.storedRows())),
          offset(-static_cast<float>(piece.storedFirst) / static_cast<float>(piece.storedRows())) {}
    bool holds(const Vertex* q) const {
        return std::min(std::min(q[0].v, q[1].v), std::min(q[2].v, q[3].v)) >= lo &&
               std::max(std::max(q[0].v, q[1].v), std::max(q[2].v, q[3].v)) <= hi;
    }
    float map(float v) const { return v * scale + offset; }
};

}  // namespace eng
