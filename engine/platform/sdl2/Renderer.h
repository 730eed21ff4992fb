// The SDL2 drawing backend: takes the engine's quads in world points, maps them to pixels of the
// current frame layout and draws them with SDL_RenderGeometry, one call per run of quads that share
// texture and blending. Textures are uploaded ahead under a per-frame budget, or at the latest on
// first use, and freed with the texture or the renderer; once uploaded, a texture read from a file
// lets its own pixels go (SDL keeps the copy).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/RenderQueue.h"
#include "engine/Texture2D.h"
#include "engine/platform/DrawRules.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/platform/TexturePieces.h"

namespace eng {

class Renderer : public RenderQueue {
public:
    // Draws through `renderer` (not owned; it must outlive this object).
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // An SDL renderer over a window: accelerated where possible, software otherwise; batching on.
    static SDL_Renderer* createForWindow(SDL_Window* window, bool vsync);
    // A software SDL renderer drawing into `surface` (headless frames, tests); batching on.
    static SDL_Renderer* createForSurface(SDL_Surface* surface);

    // Starts a frame: clears to the bar colour, the picture area to black, clips to the picture.
    void beginFrame(const FrameLayout& layout);
    // Sends what is still batched to SDL (call before presenting or reading pixels).
    void endFrame();

    void submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices,
                     int quadCount) override;
    void submitQuad(const Texture2D* texture, BlendMode blend, const Vertex* local,
                    const AffineTransform& world, Color4B color) override;
    Rect getVisibleArea() const override { return visibleArea(_layout); }
    void beginLayer() override;
    void endLayer(uint8_t opacity) override;

    // Uploads, ahead of their first draw, the textures the texture cache holds that no backend has
    // yet: at most about `budgetBytes` of pixels a call, a big picture in bands of rows over several
    // frames, so that no frame carries a whole sheet. A big picture is kept in pieces (see
    // TexturePieces.h), and making a piece counts as much as its pixels, so one that does not fit
    // what is left of the budget is made in a call of its own. endFrame calls it with kUploadBudgetBytes
    // (half the GLES one: straightening for the software renderer costs more than the copy).
    void uploadAhead(size_t budgetBytes);
    static constexpr size_t kUploadBudgetBytes = size_t(512) << 10;
    // Bytes made and filled by the last uploadAhead.
    size_t getAheadBytes() const { return _aheadBytes; }
    // Pictures drawn before they were up and so finished in the frame that drew them, over the
    // budget: each a long frame the screens are meant to avoid.
    size_t getDrawnBeforeUp() const { return _drawnBeforeUp; }
    // The most bytes a piece of a texture uploaded from now on holds (kTexturePieceBytes).
    void setPieceBytes(size_t bytes) { _pieceBytes = bytes; }

    // SDL_RenderGeometry calls made since beginFrame.
    int getDrawCallCount() const { return _drawCalls; }
    // Quads handed to SDL since beginFrame (on the software renderer, quads it would draw nothing
    // for are left out).
    int getQuadCount() const { return _quads; }
    // Whether premultiplied textures are blended as such (otherwise they are straightened on upload).
    bool hasPremultipliedBlending() const { return _premultipliedBlend; }
    SDL_Renderer* getSdlRenderer() const { return _renderer; }
    const FrameLayout& getLayout() const { return _layout; }

    // The colour of the bars beside a picture narrower than the frame.
    static constexpr SDL_Color kBarColor{kFrameBarColor.r, kFrameBarColor.g, kFrameBarColor.b, 255};

    struct TextureHandle;

private:
    friend struct TextureHandle;
    struct Resolved {
        SDL_Texture* texture = nullptr;  // the piece the batch draws from
        bool premultiplied = false;
        const TextureHandle* pieced = nullptr;  // the texture's pieces, when it has more than one
        bool asIs = false;                      // neither: a quad goes into the batch as it comes
    };
    Resolved resolve(const Texture2D* texture);
    static Resolved handleResolved(const TextureHandle& handle);
    // A texture on its way up, piece by piece and band by band.
    struct Upload {
        RefPtr<Texture2D> texture;
        PieceProgress progress;
        std::vector<SDL_Texture*> made;  // the pieces made so far; the last one is being filled
        bool straighten = false;
    };
    // Starts uploading `texture` (nothing is made yet).
    void startUpload(const Texture2D* texture);
    // Makes the next piece; false (logged) when SDL cannot.
    bool makePiece();
    // Uploads up to `rows` more rows into the piece being filled; the rows it uploaded.
    int uploadRows(int rows);
    bool spendOnUpload(size_t budgetBytes, size_t& left);
    // Makes and fills what is left; false (logged, the upload dropped) when SDL cannot.
    bool completeUpload();
    // Hands the finished upload to its texture as its backend handle.
    Resolved finishUpload();
    void dropUpload();
    void forget(TextureHandle* handle);
    void flush();
    // submitQuads beyond the common case: a new batch, several quads, premultiplied or turned ones.
    void appendQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices, int quadCount);
    void appendQuad(const Vertex* quad, const PixelMapping& map, bool premultiply);
    // The batch's quads on a texture kept in pieces: each part goes to its piece's batch.
    void appendPiecedQuads(const Vertex* vertices, int quadCount);
    // Appends a quad of a frame stored turned in its sheet, in the triangles SDL draws right.
    void appendTurnedQuad(const Vertex* quad, const PixelMapping& map, bool premultiply);
    // Room for `count` more vertices at the end of the batch.
    SDL_Vertex* appendVertices(size_t count) {
        if (_vertexCount + count > _vertexCapacity) {
            return growVertices(count);
        }
        SDL_Vertex* at = _vertices.data() + _vertexCount;
        _vertexCount += count;
        return at;
    }
    SDL_Vertex* growVertices(size_t count);
    void applyClip();
    SDL_Texture* layerTarget(size_t depth);

    SDL_Renderer* _renderer;
    FrameLayout _layout;
    PixelMapping _map;  // of _layout
    bool _premultipliedBlend = false;
    bool _software = false;  // SDL's software renderer
    SDL_BlendMode _premultipliedNormal = SDL_BLENDMODE_BLEND;
    SDL_BlendMode _premultipliedAdditive = SDL_BLENDMODE_ADD;

    // The batch being built: quads with one texture and one blending.
    const Texture2D* _batchTexture = nullptr;
    Resolved _batchResolved;
    PieceWindow _pieceWindow;  // of the piece the batch draws from, when the texture is in pieces
    BlendMode _batchBlend = BlendMode::Normal;
    std::vector<SDL_Vertex>
        _vertices;  // storage reused frame after frame; the batch is its first _vertexCount
    size_t _vertexCount = 0;
    size_t _vertexCapacity = 0;  // _vertices.size(), kept apart so that the check is one compare
    std::vector<int> _indices;   // 0 1 2, 2 1 3 per quad, grown once
    int _drawCalls = 0;
    int _quads = 0;

    Upload _upload;
    size_t _aheadBytes = 0;
    size_t _drawnBeforeUp = 0;
    size_t _pieceBytes = kTexturePieceBytes;
    std::vector<Texture2D*> _uploadCandidates;  // reused frame after frame
    RefPtr<Texture2D> _white;                   // stands in for flat colour
    std::vector<TextureHandle*> _handles;       // every texture uploaded through this renderer
    std::vector<SDL_Texture*> _layerPool;       // render targets by nesting depth
    std::vector<SDL_Texture*> _layerStack;
    int _layerPoolWidth = 0;
    int _layerPoolHeight = 0;
};

// Rows [firstRow, firstRow + rows) of a premultiplied RGBA picture of width x height, written straight
// (not premultiplied) into `out`, `pitch` bytes a row: colour * 255 / alpha, rounded and capped. A fully
// transparent texel takes the colour of its first neighbour with some coverage (left, right, above,
// below, then the corners), so that filtering a scaled edge blends towards the picture's colour
// rather than black. What the software renderer, which cannot blend premultiplied, is given.
void writeStraight(const uint8_t* picture, int width, int height, int firstRow, int rows, uint8_t* out,
                   int pitch);

// Reads the renderer's current target (after endFrame) and writes it as a PNG. False and a log line
// on failure.
bool saveRendererPng(SDL_Renderer* renderer, const std::string& path);

}  // namespace eng
