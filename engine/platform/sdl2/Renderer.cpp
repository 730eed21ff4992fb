#include "Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/platform/TexturePieces.h"

namespace eng {

// The engine's vertex is laid out like SDL's so a batch can be filled with plain stores.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

struct Renderer::TextureHandle : Texture2D::BackendHandle {
    Renderer* owner = nullptr;
    std::vector<SDL_Texture*> textures;  // one a piece
    std::vector<TexturePiece> pieces;
    int height = 0;
    bool premultiplied = false;  // blended as premultiplied (false once straightened on upload)
    ~TextureHandle() override {
        if (owner) {
            owner->forget(this);
        }
    }
};

namespace {

// Longest side, in frame pixels, of the pieces a big turned quad is drawn in.
constexpr float kMaxTurnedTile = 256.f;

SDL_BlendFactor sdlFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One:
            return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcAlpha:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    }
    return SDL_BLENDFACTOR_ONE;
}

}  // namespace

void writeStraight(const uint8_t* picture, int width, int height, int firstRow, int rows, uint8_t* out,
                   int pitch) {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(256 * 256);
        for (unsigned a = 1; a < 256; ++a) {
            for (unsigned c = 0; c < 256; ++c) {
                t[a * 256 + c] = static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
            }
        }
        return t;
    }();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    auto straight = [&](const uint8_t* p, uint8_t* d) {
        const uint8_t* row = &table[p[3] * 256];
        d[0] = row[p[0]];
        d[1] = row[p[1]];
        d[2] = row[p[2]];
    };
    // Per column, with an empty one either side: whether the row or the rows above and below have
    // some coverage there. Wide transparent areas then cost one look each instead of eight.
    thread_local std::vector<uint8_t> cover;
    cover.assign(static_cast<size_t>(width) + 2, 0);
    for (int y = firstRow; y < firstRow + rows; ++y) {
        const uint8_t* src = picture + static_cast<size_t>(y) * rowBytes;
        uint8_t* dst = out + static_cast<size_t>(y - firstRow) * static_cast<size_t>(pitch);
        std::memcpy(dst, src, rowBytes);
        const uint8_t* above = y > 0 ? src - rowBytes : src;
        const uint8_t* below = y + 1 < height ? src + rowBytes : src;
        for (int x = 0; x < width; ++x) {
            const size_t at = static_cast<size_t>(x) * 4 + 3;
            cover[static_cast<size_t>(x) + 1] = src[at] | above[at] | below[at];
        }
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = src + static_cast<size_t>(x) * 4;
            const unsigned a = p[3];
            if (a == 255) {
                continue;
            }
            if (a != 0) {
                straight(p, dst + static_cast<size_t>(x) * 4);
                continue;
            }
            const auto column = static_cast<size_t>(x);
            if ((cover[column] | cover[column + 1] | cover[column + 2]) == 0) {
                continue;
            }
            // The first neighbour with some coverage lends its colour (left, right, above, below,
            // then the corners).
            static constexpr int kAround[8][2] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                                  {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            for (const auto& [dx, dy] : kAround) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                    continue;
                }
                const uint8_t* n = picture + (static_cast<size_t>(ny) * width + nx) * 4;
                if (n[3] != 0) {
                    straight(n, dst + static_cast<size_t>(x) * 4);
                    break;
                }
            }
        }
    }
}

namespace {

SDL_Color premultipliedColor(const Vertex& v) {
    return {premultiplyChannel(v.r, v.a), premultiplyChannel(v.g, v.a), premultiplyChannel(v.b, v.a), v.a};
}

// A frame stored turned in its sheet has u constant along its bottom edge. SDL's software renderer
// takes such a quad for a plain rectangle copy and loses the turn, so it goes its own way.
bool isTurned(const Vertex* q) {
    return q[0].u == q[1].u && q[0].v != q[1].v;
}

// The vertex layouts match: colour and uv go as they are, the corners are placed in the frame.
void placeQuad(SDL_Vertex* out, const Vertex* q, PixelMapping map) {
    for (int k = 0; k < 4; ++k) {
        out[k].position.x = map.toPixelX(q[k].x);
        out[k].position.y = map.toPixelY(q[k].y);
        std::memcpy(&out[k].color, &q[k].r, sizeof(SDL_Color));
        out[k].tex_coord.x = q[k].u;
        out[k].tex_coord.y = q[k].v;
    }
}

// SDL's software renderer draws an upright quad of one colour as a copy into the rectangle it spans,
// whose width and height (the differences of the corners' pixel positions) it cuts down to whole
// pixels: a quad less than a pixel wide or high there draws nothing, wherever it lies. Such quads
// can be left out without changing a pixel, and on a small target most snow flakes are such.
bool drawsNothingInSoftware(const SDL_Vertex* c) {
    // Corners bottom-left, bottom-right, top-left, top-right; pixel y runs down.
    // Whole colours at once: byte by byte, the test cost as much as placing the quad.
    const auto same = [](const SDL_Color& a, const SDL_Color& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    const bool upright = c[0].position.y == c[1].position.y && c[2].position.y == c[3].position.y &&
                         c[0].position.x == c[2].position.x && c[1].position.x == c[3].position.x;
    const bool uprightInSheet = c[0].tex_coord.y == c[1].tex_coord.y &&
                                c[2].tex_coord.y == c[3].tex_coord.y &&
                                c[0].tex_coord.x == c[2].tex_coord.x && c[1].tex_coord.x == c[3].tex_coord.x;
    const float w = c[1].position.x - c[0].position.x;
    const float h = c[0].position.y - c[2].position.y;
    return upright && uprightInSheet && same(c[0].color, c[1].color) && same(c[0].color, c[2].color) &&
           same(c[0].color, c[3].color) && w > 0.f && h > 0.f && (w < 1.f || h < 1.f);
}

SDL_BlendMode composeBlend(BlendRule rule) {
    return SDL_ComposeCustomBlendMode(sdlFactor(rule.srcColor), sdlFactor(rule.dstColor),
                                      SDL_BLENDOPERATION_ADD, sdlFactor(rule.srcAlpha),
                                      sdlFactor(rule.dstAlpha), SDL_BLENDOPERATION_ADD);
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer) {
    _vertices.resize(4 * 1024);
    _vertexCapacity = _vertices.size();
    // Custom blend modes are a GPU feature; the software renderer refuses them, and then
    // premultiplied textures are straightened on upload instead.
    _premultipliedNormal = composeBlend(blendRule(BlendMode::Normal, true));
    _premultipliedAdditive = composeBlend(blendRule(BlendMode::Additive, true));
    if (SDL_Texture* probe =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        _premultipliedBlend = SDL_SetTextureBlendMode(probe, _premultipliedNormal) == 0 &&
                              SDL_SetTextureBlendMode(probe, _premultipliedAdditive) == 0;
        SDL_DestroyTexture(probe);
    }
    SDL_RendererInfo info;
    _software = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    const Size design = Director::getInstance()->getDesignResolutionSize();
    _layout = computeFrameLayout(static_cast<int>(design.width), static_cast<int>(design.height));
    _map = pixelMapping(_layout);
}

Renderer::~Renderer() {
    dropUpload();
    _white = nullptr;
    for (TextureHandle* h : _handles) {
        for (SDL_Texture* t : h->textures) {
            SDL_DestroyTexture(t);
        }
        h->textures.clear();
        h->owner = nullptr;
    }
    for (SDL_Texture* t : _layerPool) {
        SDL_DestroyTexture(t);
    }
}

SDL_Renderer* Renderer::createForWindow(SDL_Window* window, bool vsync) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags =
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) {
        log("Renderer: no accelerated renderer (%s), drawing in software", SDL_GetError());
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r) {
        log("Renderer: cannot create a renderer: %s", SDL_GetError());
    }
    return r;
}

SDL_Renderer* Renderer::createForSurface(SDL_Surface* surface) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) {
        log("Renderer: cannot create a software renderer: %s", SDL_GetError());
    }
    return r;
}

void Renderer::beginFrame(const FrameLayout& layout) {
    _layout = layout;
    _map = pixelMapping(layout);
    _drawCalls = 0;
    _quads = 0;
    _vertexCount = 0;
    _batchTexture = nullptr;
    _layerStack.clear();
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, kBarColor.r, kBarColor.g, kBarColor.b, 255);
    SDL_RenderClear(_renderer);
    SDL_Rect picture{layout.viewportX, 0, layout.viewportWidth, layout.frameHeight};
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(_renderer, &picture);
    applyClip();
}

void Renderer::endFrame() {
    while (!_layerStack.empty()) {
        log("Renderer: a layer was begun and never ended");
        endLayer(255);
    }
    flush();
    uploadAhead(kUploadBudgetBytes);
    SDL_RenderFlush(_renderer);
}

void Renderer::applyClip() {
    // Without bars the picture is the whole frame, and the software renderer pays for a clip rect on
    // every triangle.
    if (_layout.viewportX == 0 && _layout.viewportWidth == _layout.frameWidth) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    SDL_Rect picture{_layout.viewportX, 0, _layout.viewportWidth, _layout.frameHeight};
    SDL_RenderSetClipRect(_renderer, &picture);
}

void Renderer::forget(TextureHandle* handle) {
    if (std::find(handle->textures.begin(), handle->textures.end(), _batchResolved.texture) !=
        handle->textures.end()) {
        flush();  // the batch still points at this texture
        _batchTexture = nullptr;
    }
    for (SDL_Texture* t : handle->textures) {
        SDL_DestroyTexture(t);
    }
    handle->textures.clear();
    handle->owner = nullptr;
    std::erase(_handles, handle);
}

Renderer::Resolved Renderer::resolve(const Texture2D* texture) {
    if (!texture) {
        // Flat colour draws with a white pixel: the software rasteriser fills untextured triangles
        // without additive blending.
        if (!_white) {
            _white = Texture2D::createWithRGBA({255, 255, 255, 255}, 1, 1, false);
        }
        texture = _white.get();
    }
    auto* handle = dynamic_cast<TextureHandle*>(texture->getBackendHandle());
    if (handle && handle->owner == this) {
        return handleResolved(*handle);
    }
    if (_upload.texture.get() != texture) {
        if (!texture->ensurePixels()) {
            return {};  // logged by the texture; its quads are left out
        }
        startUpload(texture);
    }
    // Wanted now: the rest at once, a long frame for a big sheet, which the screens avoid.
    const size_t before = _aheadBytes;
    const bool done = completeUpload();
    if (_aheadBytes - before > kUploadBudgetBytes) {
        ++_drawnBeforeUp;
        log("Renderer: %s drawn before it was up (%zu KiB in one frame)", texture->getPath().c_str(),
            (_aheadBytes - before) >> 10);
    }
    return done ? finishUpload() : Resolved{};
}

Renderer::Resolved Renderer::handleResolved(const TextureHandle& handle) {
    const bool pieced = handle.textures.size() > 1;
    return {handle.textures.front(), handle.premultiplied, pieced ? &handle : nullptr,
            !handle.premultiplied && !pieced};
}

void Renderer::startUpload(const Texture2D* texture) {
    dropUpload();
    _upload.texture = const_cast<Texture2D*>(texture);  // held while its rows go up
    // Straightened pictures are written straight into the texture: no copy of a whole sheet first.
    _upload.straighten = texture->hasPremultipliedAlpha() && !_premultipliedBlend;
    _upload.progress.pieces = texturePieces(texture->getPixelsWide(), texture->getPixelsHigh(), _pieceBytes);
}

bool Renderer::makePiece() {
    const Texture2D* texture = _upload.texture.get();
    const int w = texture->getPixelsWide();
    const int rows = _upload.progress.pieces[_upload.progress.made].storedRows();
    SDL_Texture* t = SDL_CreateTexture(
        _renderer, SDL_PIXELFORMAT_RGBA32,
        _upload.straighten ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, rows);
    if (!t) {
        log("Renderer: cannot upload texture %s (%d x %d): %s", texture->getPath().c_str(), w,
            texture->getPixelsHigh(), SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    _upload.made.push_back(t);
    return true;
}

int Renderer::uploadRows(int rows) {
    const Texture2D* texture = _upload.texture.get();
    const PieceProgress& progress = _upload.progress;
    const TexturePiece& piece = progress.pieces[progress.made - 1];
    SDL_Texture* target = _upload.made.back();
    const int w = texture->getPixelsWide();
    const int count = std::min(rows, piece.storedRows() - progress.rowsDone);
    if (count <= 0) {
        return 0;
    }
    const SDL_Rect band{0, progress.rowsDone, w, count};
    const int firstRow = piece.storedFirst + progress.rowsDone;
    if (_upload.straighten) {
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(target, &band, &out, &pitch) == 0) {
            writeStraight(texture->getPixels().data(), w, texture->getPixelsHigh(), firstRow, count,
                          static_cast<uint8_t*>(out), pitch);
            SDL_UnlockTexture(target);
        } else {
            log("Renderer: cannot fill texture %s: %s", texture->getPath().c_str(), SDL_GetError());
        }
    } else {
        SDL_UpdateTexture(target, &band, texture->getPixels().data() + static_cast<size_t>(firstRow) * w * 4,
                          w * 4);
    }
    return count;
}

bool Renderer::spendOnUpload(size_t budgetBytes, size_t& left) {
    return spendOn(
        _upload.progress, _upload.texture->getPixelsWide(), budgetBytes, left, _aheadBytes,
        [this] { return makePiece(); }, [this](int rows) { return uploadRows(rows); });
}

bool Renderer::completeUpload() {
    size_t all = SIZE_MAX;
    if (!spendOnUpload(SIZE_MAX, all)) {
        dropUpload();
        return false;
    }
    return true;
}

Renderer::Resolved Renderer::finishUpload() {
    const Texture2D* texture = _upload.texture.get();
    auto fresh = std::make_unique<TextureHandle>();
    fresh->owner = this;
    fresh->textures = std::move(_upload.made);
    fresh->pieces = std::move(_upload.progress.pieces);
    fresh->height = texture->getPixelsHigh();
    fresh->premultiplied = texture->hasPremultipliedAlpha() && !_upload.straighten;
    const Resolved out = handleResolved(*fresh);
    _handles.push_back(fresh.get());
    texture->setBackendHandle(std::move(fresh));  // drops a handle another renderer made
    _upload = Upload();
    return out;
}

void Renderer::dropUpload() {
    for (SDL_Texture* t : _upload.made) {
        SDL_DestroyTexture(t);
    }
    _upload = Upload();
}

void Renderer::uploadAhead(size_t budgetBytes) {
    _aheadBytes = 0;
    size_t left = budgetBytes;
    while (left > 0) {
        if (!_upload.texture) {
            TextureCache::getInstance()->collectTexturesToUpload(_uploadCandidates);
            if (_uploadCandidates.empty()) {
                return;
            }
            startUpload(_uploadCandidates.front());
        }
        const Texture2D* texture = _upload.texture.get();
        if (texture->getPixels().empty() || texture->getBackendHandle()) {
            dropUpload();  // evicted, or another backend took it meanwhile
            continue;
        }
        if (!spendOnUpload(budgetBytes, left)) {
            dropUpload();
            return;
        }
        if (!_upload.progress.finished()) {
            return;  // the rest in later frames
        }
        finishUpload();
    }
}

void Renderer::submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices, int quadCount) {
    // The common case, a sprite's one plain quad joining the batch, goes the short way.
    if (quadCount == 1 && vertices && texture == _batchTexture && blend == _batchBlend && _vertexCount != 0 &&
        _batchResolved.asIs && _vertexCount + 4 <= _vertexCapacity && !isTurned(vertices)) {
        placeQuad(_vertices.data() + _vertexCount, vertices, _map);
        _vertexCount += 4;
        return;
    }
    appendQuads(texture, blend, vertices, quadCount);
}

void Renderer::submitQuad(const Texture2D* texture, BlendMode blend, const Vertex* local,
                          const AffineTransform& world, Color4B color) {
    // A sprite joining the batch: its corners go through the world and into the frame in one pass,
    // with the same arithmetic as the two passes of the general way.
    if (texture == _batchTexture && blend == _batchBlend && _vertexCount != 0 && _batchResolved.asIs &&
        _vertexCount + 4 <= _vertexCapacity && !isTurned(local)) {
        const PixelMapping map = _map;
        SDL_Vertex* out = _vertices.data() + _vertexCount;
        for (int k = 0; k < 4; ++k) {
            const Vertex v = mapVertex(local[k], world, color);
            out[k].position.x = map.toPixelX(v.x);
            out[k].position.y = map.toPixelY(v.y);
            out[k].color = {color.r, color.g, color.b, color.a};
            out[k].tex_coord.x = v.u;
            out[k].tex_coord.y = v.v;
        }
        _vertexCount += 4;
        return;
    }
    RenderQueue::submitQuad(texture, blend, local, world, color);
}

void Renderer::appendQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices, int quadCount) {
    if (quadCount <= 0 || !vertices) {
        return;
    }
    if (texture != _batchTexture || blend != _batchBlend || _vertexCount == 0) {
        flush();
        _batchTexture = texture;
        _batchBlend = blend;
        _batchResolved = resolve(texture);
        if (!_batchResolved.texture) {
            _batchTexture = nullptr;
            return;  // upload failed and was logged; draw nothing rather than a white box
        }
        if (_batchResolved.pieced) {
            _pieceWindow = PieceWindow(_batchResolved.pieced->pieces.front(), _batchResolved.pieced->height);
        }
    }
    if (_batchResolved.pieced) {
        appendPiecedQuads(vertices, quadCount);
        return;
    }
    // Copies, so that writing the vertices does not make the loop read them again.
    const PixelMapping map = _map;
    const bool premultiply = _batchResolved.premultiplied;
    for (int quad = 0; quad < quadCount; ++quad) {
        appendQuad(vertices + static_cast<size_t>(quad) * 4, map, premultiply);
    }
}

inline void Renderer::appendQuad(const Vertex* q, const PixelMapping& map, bool premultiply) {
    if (isTurned(q)) {
        appendTurnedQuad(q, map, premultiply);
        return;
    }
    SDL_Vertex* out = appendVertices(4);
    placeQuad(out, q, map);
    if (premultiply) {
        for (int k = 0; k < 4; ++k) {
            out[k].color = premultipliedColor(q[k]);
        }
    }
    if (_software && drawsNothingInSoftware(out)) {
        _vertexCount -= 4;
    }
}

void Renderer::appendPiecedQuads(const Vertex* vertices, int quadCount) {
    const TextureHandle& handle = *_batchResolved.pieced;
    const bool premultiply = _batchResolved.premultiplied;
    // Split in frame pixels (x, -y), so that the software renderer's parts meet on whole rows (a GPU
    // rasterises shared edges without gaps as they are); then placed as they are.
    constexpr PixelMapping kPixels{1.f, 0.f, 0.f};
    for (int quad = 0; quad < quadCount; ++quad) {
        const Vertex* in = vertices + static_cast<size_t>(quad) * 4;
        Vertex q[4] = {in[0], in[1], in[2], in[3]};
        if (_pieceWindow.holds(q)) {
            for (Vertex& v : q) {
                v.v = _pieceWindow.map(v.v);
            }
            appendQuad(q, _map, premultiply);
            continue;
        }
        for (Vertex& v : q) {
            v.x = _map.toPixelX(v.x);
            v.y = -_map.toPixelY(v.y);
        }
        splitByPieces(q, handle.height, handle.pieces, _software, [&](size_t piece, const Vertex* part) {
            SDL_Texture* t = handle.textures[piece];
            if (t != _batchResolved.texture) {
                flush();
                _batchResolved.texture = t;
                _pieceWindow = PieceWindow(handle.pieces[piece], handle.height);
            }
            appendQuad(part, kPixels, premultiply);
        });
    }
}

void Renderer::appendTurnedQuad(const Vertex* q, const PixelMapping& map, bool premultiply) {
    SDL_Vertex c[4];
    for (int k = 0; k < 4; ++k) {
        c[k].position.x = map.toPixelX(q[k].x);
        c[k].position.y = map.toPixelY(q[k].y);
        c[k].color = premultiply ? premultipliedColor(q[k]) : SDL_Color{q[k].r, q[k].g, q[k].b, q[k].a};
        c[k].tex_coord.x = q[k].u;
        c[k].tex_coord.y = q[k].v;
    }
    // It is split along its other diagonal: (BR, TR, BL, TL) in place of (BL, BR, TL, TR). SDL's
    // triangle rasteriser also goes wrong on big turned triangles (a whole-screen background showed
    // other frames of the sheet in one half), so big ones are drawn as a grid of tiles.
    auto edge = [](const SDL_Vertex& a, const SDL_Vertex& b) {
        return std::hypot(a.position.x - b.position.x, a.position.y - b.position.y);
    };
    // As many tiles along each side as it needs (a slice of a texture kept in pieces is long and thin).
    auto tiles = [](float length) {
        return std::clamp(static_cast<int>(std::ceil(length / kMaxTurnedTile)), 1, 64);
    };
    const int nx = tiles(edge(c[0], c[1]));
    const int ny = tiles(edge(c[0], c[2]));
    auto lerp = [&c](float fx, float fy) {
        // Corners are bottom-left, bottom-right, top-left, top-right; the quad is a parallelogram.
        auto mix = [&](auto get) {
            float b = get(c[0]) + (get(c[1]) - get(c[0])) * fx;
            float t = get(c[2]) + (get(c[3]) - get(c[2])) * fx;
            return b + (t - b) * fy;
        };
        SDL_Vertex o = c[0];
        o.position.x = mix([](const SDL_Vertex& v) { return v.position.x; });
        o.position.y = mix([](const SDL_Vertex& v) { return v.position.y; });
        o.tex_coord.x = mix([](const SDL_Vertex& v) { return v.tex_coord.x; });
        o.tex_coord.y = mix([](const SDL_Vertex& v) { return v.tex_coord.y; });
        auto channel = [&mix](Uint8 SDL_Color::*field) {
            return static_cast<Uint8>(
                std::lround(mix([field](const SDL_Vertex& v) { return float(v.color.*field); })));
        };
        o.color = {channel(&SDL_Color::r), channel(&SDL_Color::g), channel(&SDL_Color::b),
                   channel(&SDL_Color::a)};
        return o;
    };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            float x0 = static_cast<float>(i) / static_cast<float>(nx);
            float x1 = static_cast<float>(i + 1) / static_cast<float>(nx);
            float y0 = static_cast<float>(j) / static_cast<float>(ny);
            float y1 = static_cast<float>(j + 1) / static_cast<float>(ny);
            SDL_Vertex* tile = appendVertices(4);
            tile[0] = lerp(x1, y0);
            tile[1] = lerp(x1, y1);
            tile[2] = lerp(x0, y0);
            tile[3] = lerp(x0, y1);
        }
    }
}

SDL_Vertex* Renderer::growVertices(size_t count) {
    _vertices.resize(std::max(_vertices.size() * 2, _vertexCount + count));
    _vertexCapacity = _vertices.size();
    SDL_Vertex* at = _vertices.data() + _vertexCount;
    _vertexCount += count;
    return at;
}

void Renderer::flush() {
    if (_vertexCount == 0) {
        return;
    }
    size_t quads = _vertexCount / 4;
    if (_indices.size() < quads * 6) {
        size_t have = _indices.size() / 6;
        size_t want = std::max(quads, have * 2);
        _indices.resize(want * 6);
        writeQuadIndices(_indices.data(), have, want);
    }
    SDL_Texture* t = _batchResolved.texture;
    bool additive = _batchBlend == BlendMode::Additive;
    SDL_BlendMode mode = _batchResolved.premultiplied
                             ? (additive ? _premultipliedAdditive : _premultipliedNormal)
                             : (additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(t, mode);
    if (SDL_RenderGeometry(_renderer, t, _vertices.data(), static_cast<int>(_vertexCount), _indices.data(),
                           static_cast<int>(quads * 6)) != 0) {
        log("Renderer: drawing failed: %s", SDL_GetError());
    }
    ++_drawCalls;
    _quads += static_cast<int>(quads);
    _vertexCount = 0;
}

SDL_Texture* Renderer::layerTarget(size_t depth) {
    if (_layerPoolWidth != _layout.frameWidth || _layerPoolHeight != _layout.frameHeight) {
        for (SDL_Texture* t : _layerPool) {
            SDL_DestroyTexture(t);
        }
        _layerPool.clear();
        _layerPoolWidth = _layout.frameWidth;
        _layerPoolHeight = _layout.frameHeight;
    }
    while (_layerPool.size() <= depth) {
        SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           _layout.frameWidth, _layout.frameHeight);
        if (!t) {
            log("Renderer: cannot make a layer: %s", SDL_GetError());
            return nullptr;
        }
        _layerPool.push_back(t);
    }
    return _layerPool[depth];
}

void Renderer::beginLayer() {
    flush();
    SDL_Texture* target = layerTarget(_layerStack.size());
    // Without a target the layer's content draws straight into the frame: still a picture, no fade.
    _layerStack.push_back(target);
    if (!target) {
        return;
    }
    SDL_SetRenderTarget(_renderer, target);
    applyClip();
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
}

void Renderer::endLayer(uint8_t opacity) {
    if (_layerStack.empty()) {
        log("Renderer: endLayer without beginLayer");
        return;
    }
    flush();
    SDL_Texture* layer = _layerStack.back();
    _layerStack.pop_back();
    if (!layer) {
        return;
    }
    SDL_Texture* below = nullptr;
    for (auto it = _layerStack.rbegin(); it != _layerStack.rend() && !below; ++it) {
        below = *it;
    }
    SDL_SetRenderTarget(_renderer, below);
    applyClip();
    // The layer holds colour already weighted by its alpha (drawn with ordinary blending over
    // transparent black), so it composites as premultiplied where the renderer can.
    if (_premultipliedBlend) {
        SDL_SetTextureBlendMode(layer, _premultipliedNormal);
        SDL_SetTextureColorMod(layer, opacity, opacity, opacity);
    } else {
        SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(layer, 255, 255, 255);
    }
    SDL_SetTextureAlphaMod(layer, opacity);
    SDL_RenderCopy(_renderer, layer, nullptr, nullptr);
}

bool saveRendererPng(SDL_Renderer* renderer, const std::string& path) {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        log("%s: no frame to save: %s", path.c_str(), SDL_GetError());
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
        log("%s: cannot read the frame: %s", path.c_str(), SDL_GetError());
        return false;
    }
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;  // the frame is opaque; some targets leave alpha undefined
    }
    return writePng(path, pixels.data(), w, h, w * 4);
}

}  // namespace eng
