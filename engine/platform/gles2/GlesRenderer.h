// The OpenGL ES 2 drawing backend (Android, and desktops with EGL): takes the engine's quads in world
// points and draws them with one shader program, a fixed index buffer and a vertex buffer filled once
// a frame (once a layer where there are layers), one draw call per run of quads that share texture and
// blending, set up with only the state that changes from the run before. It follows the rules of
// DrawRules.h, so it shows the picture the SDL renderer shows. Plain GLES 2.0, no extensions.
//
// Every call needs the GL context current on the calling thread. Textures are uploaded ahead of
// their first draw under a per-frame budget (or at the latest on first use) and freed with the texture, with
// the renderer, or forgotten with a lost context; a texture read from a file keeps no pixels of its own once
// uploaded, and reads them back from the file for the upload after a lost context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/RenderQueue.h"
#include "engine/Texture2D.h"
#include "engine/platform/DrawRules.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/platform/TexturePieces.h"

namespace eng {

class GlesRenderer : public RenderQueue {
public:
    // Touches no GL yet: the program and buffers are made on the first frame.
    GlesRenderer();
    // Deletes its GL objects (the context must still be current, unless contextLost was called) and
    // lets go of every texture it uploaded.
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // Starts a frame in the framebuffer bound now (0 for the window): clears it to the bar colour,
    // the picture area to black, and clips drawing to the picture.
    void beginFrame(const FrameLayout& layout);
    // Draws what is still batched and closes a layer left open (call before swapping or reading).
    void endFrame();

    void submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices,
                     int quadCount) override;
    // Maps the corners straight into the run being built.
    void submitQuad(const Texture2D* texture, BlendMode blend, const Vertex* local,
                    const AffineTransform& world, Color4B color) override;
    Rect getVisibleArea() const override { return visibleArea(_layout); }
    void beginLayer() override;
    void endLayer(uint8_t opacity) override;

    // The GL context is gone, and every object in it: forgets the GL names without deleting them.
    // The next frame makes the program, buffers, layers and textures again in the current context.
    void contextLost();

    // Whether the shader program and buffers exist (false before the first frame, or if GL refused).
    bool isReady() const { return _ready; }
    // Draw calls made since beginFrame.
    int getDrawCallCount() const { return _drawCalls; }
    // Vertex buffer fills since beginFrame: one for the frame, one more for each layer begun or ended.
    int getVertexUploadCount() const { return _vertexUploads; }
    // Uploads, ahead of their first draw, the textures the texture cache holds that no backend has
    // yet: about `budgetBytes` of pixels a call, a big one in bands of rows over several frames, so no
    // frame carries a whole sheet. A big one is kept in pieces (see TexturePieces.h); making a piece
    // counts as much as its pixels, so one that does not fit what is left is made in a call of its
    // own. endFrame calls it with kUploadBudgetBytes.
    void uploadAhead(size_t budgetBytes);
    static constexpr size_t kUploadBudgetBytes = size_t(1) << 20;
    // Bytes made and filled by the last uploadAhead.
    size_t getAheadBytes() const { return _aheadBytes; }
    // The most bytes a piece of a texture uploaded from now on holds (kTexturePieceBytes).
    void setPieceBytes(size_t bytes) { _pieceBytes = bytes; }
    // Textures uploaded since the renderer was made (a re-upload after a lost context counts again).
    int getUploadCount() const { return _uploads; }
    // Engine textures this renderer keeps a handle for (one the GPU refused counts too).
    int getTextureCount() const { return static_cast<int>(_handles.size()); }
    const FrameLayout& getLayout() const { return _layout; }

    // Most quads one draw call takes (16-bit indices, the only kind GLES 2 promises); a longer run
    // goes out in several calls.
    static constexpr int kMaxQuadsPerDraw = 8192;

    struct TextureHandle;

private:
    friend struct TextureHandle;
    struct Resolved {
        unsigned name = 0;  // the piece the run draws from
        bool premultiplied = false;
        const TextureHandle* pieced = nullptr;  // the texture's pieces, when it has more than one
    };
    struct LayerTarget {
        unsigned framebuffer = 0;
        unsigned texture = 0;
    };
    bool prepare();
    void bindState();
    bool joinRun(const Texture2D* texture, BlendMode blend);
    Resolved resolve(const Texture2D* texture);
    static Resolved handleResolved(const TextureHandle& handle);
    Resolved upload(const Texture2D& texture);
    // The texture on its way up, piece by piece and band by band.
    struct Ahead {
        RefPtr<Texture2D> texture;
        PieceProgress progress;
        std::vector<unsigned> made;  // the pieces' names so far; the last one is being filled
    };
    // Makes the next piece of the texture on its way up; false on a GL error.
    bool makeAheadPiece();
    // Sends up to `rows` more rows into the piece being filled; the rows it sent.
    int uploadAheadRows(int rows);
    bool spendOnAhead(size_t budgetBytes, size_t& left);
    void dropAhead();
    void deleteTextures(std::vector<unsigned>& names);
    // The run's quads on a texture kept in pieces: each part goes to a run of its piece.
    void appendPieced(const Vertex* vertices, int quadCount);
    void forget(TextureHandle* handle);
    // Uploads the vertices of the runs waiting and draws them, in order.
    void flush();
    void setState(Resolved texture, BlendMode blend);
    // Points the vertex attributes at quad `firstQuad` of the buffer.
    void pointAttributes(int firstQuad);
    int layerTarget(size_t depth);
    void bindTopTarget();
    void deleteLayers();

    FrameLayout _layout;
    bool _ready = false;
    bool _failed = false;  // GL refused the program: frames are cleared, nothing drawn, until a new context
    int _maxTextureSize = 0;

    unsigned _program = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    unsigned _white = 0;  // stands in for flat colour
    int _mapUniform = -1;
    int _premultiplyUniform = -1;
    int _frameTarget = 0;  // the framebuffer bound when the frame began

    // What GL is set to now, so a run that changes nothing sets nothing.
    unsigned _boundTexture = 0;
    int _boundPremultiply = -1;
    int _boundBlend = -1;

    // The runs waiting to be drawn, their vertices one after the other in _vertices; the last one is
    // still open to more quads of _batchTexture with _batchBlend while _runOpen.
    struct Run {
        Resolved texture;
        BlendMode blend = BlendMode::Normal;
        int firstQuad = 0;
        int quads = 0;
    };
    const Texture2D* _batchTexture = nullptr;
    BlendMode _batchBlend = BlendMode::Normal;
    bool _runOpen = false;
    std::vector<Run> _runs;         // reused frame after frame
    std::vector<Vertex> _vertices;  // reused frame after frame
    int _attributesAt = 0;          // the quad the vertex attributes point at
    int _drawCalls = 0;
    int _vertexUploads = 0;
    int _uploads = 0;

    Ahead _ahead;
    size_t _aheadBytes = 0;
    size_t _pieceBytes = kTexturePieceBytes;
    PieceWindow _pieceWindow;  // of the piece the open run draws from, when its texture is in pieces
    std::vector<Texture2D*> _aheadCandidates;  // reused frame after frame
    std::vector<TextureHandle*> _handles;      // every texture uploaded through this renderer
    std::vector<LayerTarget> _layerPool;       // offscreen targets by nesting depth
    std::vector<int> _layerStack;              // pool indices, -1 where a layer could not be made
    int _layerPoolWidth = 0;
    int _layerPoolHeight = 0;
};

}  // namespace eng
