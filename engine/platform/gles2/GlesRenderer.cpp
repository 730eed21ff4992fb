/*
 * Draws batched, textured quads with OpenGL ES 2. Submitted quads gather in one vertex list and a
 * list of runs, a run being neighbouring quads that share a texture and blend mode; flush uploads
 * the vertices once and draws the runs in order. beginFrame must come first, since it builds the
 * GL objects when needed and binds the state flush relies on. Textures go up on first use, or some
 * rows a frame ahead of it from endFrame, and may be split into pieces. Layers redirect drawing
 * into pooled framebuffers, which endLayer composites onto the target below.
 */
#include "GlesRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "engine/platform/TexturePieces.h"

namespace eng {

// The engine's vertex goes to GL as it is: position, normalised colour bytes, texture coordinate.
static_assert(sizeof(Vertex) == 20);
// pointAttributes reads two floats of position, four colour bytes from byte 8 and two floats of
// texture coordinate from byte 12: 8 + 4 + 8 = 20. A changed Vertex must stop the build here.
static_assert(offsetof(Vertex, r) == 8);
static_assert(offsetof(Vertex, u) == 12);

// The GL side of one texture, owned by the Texture2D. The renderer keeps only a raw pointer in
// _handles, so the destructor has to report back through forget.
struct GlesRenderer::TextureHandle : Texture2D::BackendHandle {
    // Null once the renderer is gone or its context was lost; the names are then empty and resolve
    // uploads the texture again.
    GlesRenderer* owner = nullptr;
    std::vector<GLuint> names;  // one a piece; none when the upload failed (logged once, never retried)
    std::vector<TexturePiece> pieces;
    // Height of the whole texture, not of a piece; appendPieced needs it to turn v into a piece's
    // own coordinates.
    int height = 0;
    bool premultiplied = false;
    ~TextureHandle() override {
        if (owner) {
            owner->forget(this);
        }
    }
};

namespace {

// Attribute slots, tied to the shader's names in prepare and used by number in bindState and
// pointAttributes.
constexpr GLuint kPosition = 0;
constexpr GLuint kColor = 1;
constexpr GLuint kTexCoord = 2;

// World points to clip space through the uniform `map` (scale x, scale y, offset x, offset y). A
// premultiplied texture wants its tint premultiplied too, which the vertex stage does.
constexpr const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_map;
uniform float u_premultiply;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_map.xy + u_map.zw, 0.0, 1.0);
    v_color = vec4(a_color.rgb * mix(1.0, a_color.a, u_premultiply), a_color.a);
    v_texCoord = a_texCoord;
}
)";

// Texture coordinates need high precision where there is any: half floats miss texels in a 2048 sheet.
constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

// Returns 0 after logging the compiler's message when the source does not compile.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetShaderInfoLog(shader, sizeof text, nullptr, text);
        log("GlesRenderer: the %s shader does not compile: %s",
            kind == GL_VERTEX_SHADER ? "vertex" : "fragment", text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A texture set up for what GLES 2 allows at any size: no mipmaps, edges clamped.
GLuint makeTexture(GLint filter) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // The new texture stays bound, so a caller that runs while _boundTexture is in use must store
    // the name there, or setState would skip a bind it needs.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

}  // namespace

GlesRenderer::GlesRenderer() {
    // Room for 1024 quads at four vertices each. flush clears the vectors without giving up their
    // capacity, so later frames reuse it.
    _vertices.reserve(4 * 1024);
    _runs.reserve(64);
}

// Textures may outlive the renderer. Their handles are emptied and lose their owner, so that their
// destructors do not call forget on a dead object.
GlesRenderer::~GlesRenderer() {
    dropAhead();
    if (_ready) {
        for (TextureHandle* h : _handles) {
            deleteTextures(h->names);
        }
        deleteLayers();
        glDeleteTextures(1, &_white);
        glDeleteBuffers(1, &_vertexBuffer);
        glDeleteBuffers(1, &_indexBuffer);
        glDeleteProgram(_program);
    }
    for (TextureHandle* h : _handles) {
        h->names.clear();
        h->owner = nullptr;
    }
}

void GlesRenderer::deleteTextures(std::vector<unsigned>& names) {
    for (unsigned name : names) {
        // GL unbinds a texture that is deleted while bound and may hand its name out again, so the
        // cached binding has to be cleared with it.
        if (_boundTexture == name) {
            _boundTexture = 0;
        }
    }
    if (!names.empty()) {
        glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    }
    names.clear();
}

// Builds the program, the index buffer and the white texture for the current context. On failure
// nothing is left allocated, and beginFrame does not try again until contextLost.
bool GlesRenderer::prepare() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        // GL ignores a delete of name 0, so the shader that did compile is freed whichever one
        // failed.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    // Attribute slots take effect only at link time, so these calls must stay ahead of
    // glLinkProgram.
    glBindAttribLocation(_program, kPosition, "a_position");
    glBindAttribLocation(_program, kColor, "a_color");
    glBindAttribLocation(_program, kTexCoord, "a_texCoord");
    glLinkProgram(_program);
    glDeleteShader(vs);  // freed with the program
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[512] = {};
        glGetProgramInfoLog(_program, sizeof text, nullptr, text);
        log("GlesRenderer: the shader program does not link: %s", text);
        glDeleteProgram(_program);
        _program = 0;
        return false;
    }
    _mapUniform = glGetUniformLocation(_program, "u_map");
    _premultiplyUniform = glGetUniformLocation(_program, "u_premultiply");
    glUseProgram(_program);
    // The sampler reads texture unit 0, the unit bindState makes active. Setting a uniform needs
    // the program in use, hence the glUseProgram before it.
    glUniform1i(glGetUniformLocation(_program, "u_texture"), 0);

    // Six indices make two triangles from a quad's four vertices. The pattern is the same for
    // every quad, so one static buffer serves all draws, each of at most kMaxQuadsPerDraw quads.
    std::vector<GLushort> indices(static_cast<size_t>(kMaxQuadsPerDraw) * 6);
    writeQuadIndices(indices.data(), 0, kMaxQuadsPerDraw);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &_vertexBuffer);

    // One white pixel stands in for a null texture: multiplied by the vertex colour, it leaves
    // that colour unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    _white = makeTexture(GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_maxTextureSize);
    return true;
}

// Sets every piece of GL state the draws depend on, once a frame, because other code may have
// changed it since the last one.
void GlesRenderer::bindState() {
    glUseProgram(_program);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the call, so the vertex
    // buffer must be bound before this.
    pointAttributes(0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);  // a flipped sprite turns its triangles round
    // Clip space from the shared pixel mapping: x' = 2 px / width - 1, y' = 1 - 2 py / height.
    const PixelMapping m = pixelMapping(_layout);
    const auto fw = static_cast<float>(_layout.frameWidth);
    const auto fh = static_cast<float>(_layout.frameHeight);
    // With a frame 800 wide, scale 2 and originX 0, the x scale is 4 / 800 = 0.005 and the offset
    // -1: x = 0 lands on -1 and x = 400 on +1.
    glUniform4f(_mapUniform, 2.f * m.scale / fw, 2.f * m.scale / fh, 2.f * m.originX / fw - 1.f,
                1.f - 2.f * m.frameHeight / fh);
    // None of these values matches a drawable texture, premultiply flag or blend key, so the first
    // setState of the frame sends all three to GL.
    _boundTexture = 0;
    _boundPremultiply = -1;
    _boundBlend = -1;
}

// Makes index 0 mean the first vertex of firstQuad. Quad 100 starts at byte 100 * 4 * 20 = 8000.
void GlesRenderer::pointAttributes(int firstQuad) {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const size_t at = static_cast<size_t>(firstQuad) * 4 * sizeof(Vertex);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(at + offsetof(Vertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(at + offsetof(Vertex, r)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(at + offsetof(Vertex, u)));
    _attributesAt = firstQuad;
}

// Resets the batch, then clears the frame in two steps: bar colour everywhere, then black inside
// the picture's columns. The scissor stays on afterwards, so quads cannot draw over the side bars.
void GlesRenderer::beginFrame(const FrameLayout& layout) {
    _layout = layout;
    _drawCalls = 0;
    _vertexUploads = 0;
    _vertices.clear();
    _runs.clear();
    _runOpen = false;
    _layerStack.clear();
    if (!_ready && !_failed) {
        _ready = prepare();
        _failed = !_ready;
    }
    // The frame may be drawn into a framebuffer other than 0, so the one bound now is remembered;
    // bindTopTarget returns to it when layers end.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_frameTarget);
    glViewport(0, 0, layout.frameWidth, layout.frameHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(kFrameBarColor.r / 255.f, kFrameBarColor.g / 255.f, kFrameBarColor.b / 255.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(layout.viewportX, 0, layout.viewportWidth, layout.frameHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (_ready) {
        bindState();
    }
}

// Layers left open are composited at full opacity, so their content still shows. The upload ahead
// comes last, after this frame's draws have been issued.
void GlesRenderer::endFrame() {
    while (!_layerStack.empty()) {
        log("GlesRenderer: a layer was begun and never ended");
        endLayer(255);
    }
    flush();
    uploadAhead(kUploadBudgetBytes);
}

// Starts the next piece of the upload ahead. progress.made still counts only the pieces before it,
// so it serves as the index of this one.
bool GlesRenderer::makeAheadPiece() {
    const Texture2D* texture = _ahead.texture.get();
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    const GLuint name = makeTexture(GL_LINEAR);
    _boundTexture = name;
    _ahead.made.push_back(name);  // deleted with the upload if GL refuses
    // Null pixels reserve storage only; uploadAheadRows fills it, perhaps over several frames.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->getPixelsWide(),
                 _ahead.progress.pieces[_ahead.progress.made].storedRows(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    return glGetError() == GL_NO_ERROR;
}

// Sends up to `rows` more rows of the newest piece and returns how many went, 0 when the piece is
// full.
int GlesRenderer::uploadAheadRows(int rows) {
    const Texture2D* texture = _ahead.texture.get();
    const PieceProgress& progress = _ahead.progress;
    const TexturePiece& piece = progress.pieces[progress.made - 1];
    const int w = texture->getPixelsWide();
    // With 300 stored rows, 256 of them done and 100 asked for, 44 go up.
    const int count = std::min(rows, piece.storedRows() - progress.rowsDone);
    if (count <= 0) {
        return 0;
    }
    const GLuint name = _ahead.made.back();
    // Draws or other uploads may have bound something else since the piece was made.
    if (_boundTexture != name) {
        glBindTexture(GL_TEXTURE_2D, name);
        _boundTexture = name;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The source offset counts from the top of the whole texture. With w = 512, storedFirst = 1000
    // and rowsDone = 24 it is 1024 * 512 * 4 = 2097152 bytes.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, progress.rowsDone, w, count, GL_RGBA, GL_UNSIGNED_BYTE,
                    texture->getPixels().data() + static_cast<size_t>(piece.storedFirst + progress.rowsDone) *
                                                      static_cast<size_t>(w) * 4);
    return count;
}

// Lets spendOn drive the two callbacks above, taking what it sends from `left`. False means the
// upload failed and the caller must drop it.
bool GlesRenderer::spendOnAhead(size_t budgetBytes, size_t& left) {
    return spendOn(
        _ahead.progress, _ahead.texture->getPixelsWide(), budgetBytes, left, _aheadBytes,
        [this] { return makeAheadPiece(); }, [this](int rows) { return uploadAheadRows(rows); });
}

void GlesRenderer::dropAhead() {
    if (_ready) {
        deleteTextures(_ahead.made);
    }
    _ahead = Ahead();
}

// Uploads textures before they are first drawn, one at a time, until the frame's budget is spent
// or no candidate remains. An unfinished one stays in _ahead and goes on next frame.
void GlesRenderer::uploadAhead(size_t budgetBytes) {
    _aheadBytes = 0;
    if (!_ready) {
        return;
    }
    size_t left = budgetBytes;
    while (left > 0) {
        if (!_ahead.texture) {
            TextureCache::getInstance()->collectTexturesToUpload(_aheadCandidates);
            const Texture2D* next = nullptr;
            for (const Texture2D* t : _aheadCandidates) {
                // Textures too large for the GPU are passed over here; if drawn, upload logs them
                // once.
                if (t->getPixelsWide() <= _maxTextureSize && t->getPixelsHigh() <= _maxTextureSize) {
                    next = t;
                    break;
                }
            }
            if (!next) {
                return;
            }
            _ahead.texture = const_cast<Texture2D*>(next);  // held while its rows go up
            _ahead.progress.pieces = texturePieces(next->getPixelsWide(), next->getPixelsHigh(), _pieceBytes);
        }
        const Texture2D* texture = _ahead.texture.get();
        if (texture->getPixels().empty() || texture->getBackendHandle()) {
            dropAhead();  // evicted, or another backend took it meanwhile
            continue;
        }
        if (!spendOnAhead(budgetBytes, left)) {
            dropAhead();
            return;  // the first-use upload will say why
        }
        if (!_ahead.progress.finished()) {
            return;  // the rest in later frames
        }
        // upload recognises the texture as the one in _ahead and takes over its names and pieces,
        // leaving _ahead empty for the next candidate.
        upload(*texture);  // hands the finished texture over
    }
}

// Forgets every GL name without deleting it. The next beginFrame rebuilds the renderer's own
// objects, and textures go up again when they are next drawn.
void GlesRenderer::contextLost() {
    _ahead = Ahead();  // its names belonged to the old context
    // The names belonged to the old context; deleting them now could delete another object that
    // happens to carry the same name in the new one.
    for (TextureHandle* h : _handles) {
        h->names.clear();
        h->owner = nullptr;
    }
    _handles.clear();
    _layerPool.clear();
    _layerStack.clear();
    _layerPoolWidth = _layerPoolHeight = 0;
    _program = _vertexBuffer = _indexBuffer = _white = 0;
    // Clearing _failed as well gives the new context its own attempt at prepare.
    _ready = _failed = false;
    _vertices.clear();
    _runs.clear();
    _runOpen = false;
}

// Called from a handle's destructor. The order matters: draw what still uses the names, delete
// them, then drop the raw pointer from _handles.
void GlesRenderer::forget(TextureHandle* handle) {
    const auto usesIt = [handle](const Run& r) {
        return std::find(handle->names.begin(), handle->names.end(), r.texture.name) != handle->names.end();
    };
    if (!handle->names.empty() && std::any_of(_runs.begin(), _runs.end(), usesIt)) {
        flush();  // runs waiting still point at this texture
    }
    deleteTextures(handle->names);
    handle->owner = nullptr;
    std::erase(_handles, handle);
}

// Finds what to bind for a texture, uploading it if this renderer has no live handle for it. A
// handle of another renderer, or one orphaned by contextLost, fails the owner check and leads to a
// new upload.
GlesRenderer::Resolved GlesRenderer::resolve(const Texture2D* texture) {
    if (!texture) {
        return {_white, false};
    }
    auto* handle = dynamic_cast<TextureHandle*>(texture->getBackendHandle());
    if (handle && handle->owner == this) {
        return handleResolved(*handle);
    }
    return upload(*texture);
}

// Name 0 tells joinRun to draw nothing. `pieced` is set only for two or more pieces, so a texture
// in one piece takes the plain path; it points at the handle itself, which is why forget flushes
// before the handle dies.
GlesRenderer::Resolved GlesRenderer::handleResolved(const TextureHandle& handle) {
    return {handle.names.empty() ? 0u : handle.names.front(), handle.premultiplied,
            handle.names.size() > 1 ? &handle : nullptr};
}

// Makes the texture's handle, either by finishing the upload ahead or by sending all pieces now.
// Each failing branch leaves `names` empty, and the handle is attached all the same.
GlesRenderer::Resolved GlesRenderer::upload(const Texture2D& texture) {
    const int w = texture.getPixelsWide();
    const int h = texture.getPixelsHigh();
    auto fresh = std::make_unique<TextureHandle>();
    fresh->owner = this;
    fresh->premultiplied = texture.hasPremultipliedAlpha();
    fresh->height = h;
    RefPtr<Texture2D> keepAlive;  // the upload ahead may hold the last reference
    if (_ahead.texture.get() == &texture) {
        // On its way up already: the rest of its pieces and rows now.
        size_t all = SIZE_MAX;
        if (spendOnAhead(SIZE_MAX, all)) {
            fresh->names = std::move(_ahead.made);
            fresh->pieces = std::move(_ahead.progress.pieces);
            // _ahead is reset on the next line, yet `texture` is still needed for setBackendHandle
            // below, so the reference moves into this local.
            keepAlive = std::move(_ahead.texture);
            _ahead = Ahead();
            ++_uploads;
        } else {
            keepAlive = _ahead.texture;
            dropAhead();
            log("GlesRenderer: cannot upload texture %s (%d x %d): GL error", texture.getPath().c_str(), w,
                h);
        }
    } else if (w <= 0 || h <= 0 || w > _maxTextureSize || h > _maxTextureSize) {
        log("GlesRenderer: cannot upload texture %s: %d x %d pixels, this GPU takes at most %d a side",
            texture.getPath().c_str(), w, h, _maxTextureSize);
    } else if (!texture.ensurePixels()) {
        // Logged by the texture (its file cannot be read back after a lost context); not drawn.
    } else {
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
            // errors left by someone else must not fail this upload
        }
        fresh->pieces = texturePieces(w, h, _pieceBytes);
        // Rows of four-byte pixels are always a multiple of 4 bytes long, so this alignment adds
        // no padding at any width.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        GLenum error = GL_NO_ERROR;
        for (const TexturePiece& piece : fresh->pieces) {
            fresh->names.push_back(makeTexture(GL_LINEAR));
            _boundTexture = fresh->names.back();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, piece.storedRows(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texture.getPixels().data() +
                             static_cast<size_t>(piece.storedFirst) * static_cast<size_t>(w) * 4);
            if ((error = glGetError()) != GL_NO_ERROR) {
                break;
            }
        }
        if (error != GL_NO_ERROR) {
            log("GlesRenderer: cannot upload texture %s (%d x %d): GL error 0x%04x",
                texture.getPath().c_str(), w, h, error);
            // Pieces sent before the error are deleted too, so a texture is either complete or not
            // drawn.
            deleteTextures(fresh->names);
        } else {
            ++_uploads;
        }
    }
    // A failed upload keeps its empty handle, so the texture is not tried (and logged) every frame.
    const Resolved out = handleResolved(*fresh);
    // The raw pointer stays valid after the move, since only the ownership passes to the texture.
    _handles.push_back(fresh.get());
    texture.setBackendHandle(std::move(fresh));  // drops a handle another renderer made
    return out;
}

// Makes _runs.back() the run to append to, opening a new one when texture or blend mode changes.
// Returns false when the texture cannot be drawn.
bool GlesRenderer::joinRun(const Texture2D* texture, BlendMode blend) {
    if (_runOpen && texture == _batchTexture && blend == _batchBlend) {
        return true;
    }
    const Resolved resolved = resolve(texture);
    if (!resolved.name) {
        _runOpen = false;
        return false;  // upload failed and was logged; draw nothing rather than a white box
    }
    // Four vertices make a quad, so with 48 vertices waiting the new run starts at quad 12.
    _runs.push_back({resolved, blend, static_cast<int>(_vertices.size() / 4), 0});
    if (resolved.pieced) {
        // A run on a split texture begins with the first piece, and the window must describe the
        // piece the last run draws from.
        _pieceWindow = PieceWindow(resolved.pieced->pieces.front(), resolved.pieced->height);
    }
    _batchTexture = texture;
    _batchBlend = blend;
    _runOpen = true;
    return true;
}

void GlesRenderer::submitQuad(const Texture2D* texture, BlendMode blend, const Vertex* local,
                              const AffineTransform& world, Color4B color) {
    // joinRun may upload a texture and open a run, so it is tested last, once the other conditions
    // hold.
    if (!local || !_ready || !joinRun(texture, blend)) {
        return;
    }
    if (_runs.back().texture.pieced) {
        const Vertex quad[4] = {mapVertex(local[0], world, color), mapVertex(local[1], world, color),
                                mapVertex(local[2], world, color), mapVertex(local[3], world, color)};
        appendPieced(quad, 1);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        _vertices.push_back(mapVertex(local[k], world, color));
    }
    ++_runs.back().quads;
}

// Takes vertices that are already in world space with their final colours and copies them
// unchanged, unlike submitQuad.
void GlesRenderer::submitQuads(const Texture2D* texture, BlendMode blend, const Vertex* vertices,
                               int quadCount) {
    if (quadCount <= 0 || !vertices || !_ready || !joinRun(texture, blend)) {
        return;
    }
    if (_runs.back().texture.pieced) {
        appendPieced(vertices, quadCount);
        return;
    }
    _vertices.insert(_vertices.end(), vertices, vertices + static_cast<size_t>(quadCount) * 4);
    _runs.back().quads += quadCount;
}

// Adds quads of a split texture. A quad inside the current piece only has its v remapped; any
// other is cut by splitByPieces, and a part in a different piece opens a new run. The current run
// may thus end up with no quads, which flush passes over.
void GlesRenderer::appendPieced(const Vertex* vertices, int quadCount) {
    const TextureHandle& handle = *_runs.back().texture.pieced;
    auto append = [this](const Vertex* quad) {
        _vertices.insert(_vertices.end(), quad, quad + 4);
        ++_runs.back().quads;
    };
    for (int quad = 0; quad < quadCount; ++quad) {
        const Vertex* in = vertices + static_cast<size_t>(quad) * 4;
        if (_pieceWindow.holds(in)) {  // the piece the run draws from
            Vertex q[4] = {in[0], in[1], in[2], in[3]};
            for (Vertex& v : q) {
                v.v = _pieceWindow.map(v.v);
            }
            append(q);
            continue;
        }
        splitByPieces(in, handle.height, handle.pieces, false, [&](size_t piece, const Vertex* part) {
            const Run& run = _runs.back();
            // Later quads continue in the last piece used, so neighbouring quads of the same piece
            // share a run.
            if (run.texture.name != handle.names[piece]) {
                Resolved texture = run.texture;
                texture.name = handle.names[piece];
                _runs.push_back({texture, run.blend, static_cast<int>(_vertices.size() / 4), 0});
                _pieceWindow = PieceWindow(handle.pieces[piece], handle.height);
            }
            append(part);
        });
    }
}

// Draws and empties the batch into the framebuffer bound now. It must therefore run before any
// change of target and before a texture in use is deleted.
void GlesRenderer::flush() {
    // The runs are about to go, so the next quad has to open a new one even with the same texture
    // and blend mode.
    _runOpen = false;
    if (_runs.empty()) {
        return;
    }
    // One fresh store for all of it: the driver need not wait for a draw still reading the last one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    ++_vertexUploads;
    if (_attributesAt != 0) {
        pointAttributes(0);
    }
    // The index buffer numbers kMaxQuadsPerDraw quads from where the attributes point; a run beyond
    // that moves them to its own first quad.
    for (const Run& run : _runs) {
        setState(run.texture, run.blend);
        int quad = run.firstQuad;
        int left = run.quads;
        while (left > 0) {
            const int count = std::min(left, kMaxQuadsPerDraw);
            // With N = kMaxQuadsPerDraw and attributes at 0, a run of 30 quads from N - 10 would
            // end at N + 20, so the attributes move to N - 10. A next run at N + 20 then starts at
            // index 30 * 6 = 180.
            if (quad + count > _attributesAt + kMaxQuadsPerDraw) {
                pointAttributes(quad);
            }
            const size_t firstIndex = static_cast<size_t>(quad - _attributesAt) * 6;
            glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(firstIndex * sizeof(GLushort)));
            ++_drawCalls;
            quad += count;
            left -= count;
        }
    }
    _runs.clear();
    _vertices.clear();
}

// Sends GL only what differs from the cached state, as neighbouring runs often share some of it.
void GlesRenderer::setState(Resolved texture, BlendMode blend) {
    if (_boundTexture != texture.name) {
        glBindTexture(GL_TEXTURE_2D, texture.name);
        _boundTexture = texture.name;
    }
    if (_boundPremultiply != static_cast<int>(texture.premultiplied)) {
        glUniform1f(_premultiplyUniform, texture.premultiplied ? 1.f : 0.f);
        _boundPremultiply = texture.premultiplied;
    }
    // Premultiplied textures need other factors for the same mode, so both go into the key: mode 1
    // gives 2 when straight and 3 when premultiplied.
    int blendKey = static_cast<int>(blend) * 2 + static_cast<int>(texture.premultiplied);
    if (_boundBlend != blendKey) {
        BlendRule r = blendRule(blend, texture.premultiplied);
        glBlendFuncSeparate(glFactor(r.srcColor), glFactor(r.dstColor), glFactor(r.srcAlpha),
                            glFactor(r.dstAlpha));
        _boundBlend = blendKey;
    }
}

void GlesRenderer::deleteLayers() {
    for (const LayerTarget& t : _layerPool) {
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.texture);
    }
    _layerPool.clear();
}

// Returns the pool index for a layer at this nesting depth, making the target if needed, or -1.
// Targets are kept between frames and remade when the frame size changes, which happens only in
// beginFrame, when no layer is open.
int GlesRenderer::layerTarget(size_t depth) {
    if (_layerPoolWidth != _layout.frameWidth || _layerPoolHeight != _layout.frameHeight) {
        deleteLayers();
        _layerPoolWidth = _layout.frameWidth;
        _layerPoolHeight = _layout.frameHeight;
    }
    if (depth < _layerPool.size()) {
        return static_cast<int>(depth);
    }
    if (depth > _layerPool.size()) {
        return -1;  // one below it could not be made
    }
    // A layer that cannot be made now is tried again at the next beginLayer.
    LayerTarget t;
    t.texture = makeTexture(GL_NEAREST);  // composited pixel for pixel
    _boundTexture = t.texture;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _layout.frameWidth, _layout.frameHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &t.framebuffer);
    // This changes the bound framebuffer, on failure too; beginLayer puts the right one back
    // through bindTopTarget.
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("GlesRenderer: cannot make a %d x %d layer: framebuffer status 0x%04x", _layout.frameWidth,
            _layout.frameHeight, status);
        glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.texture);
        return -1;
    }
    _layerPool.push_back(t);
    return static_cast<int>(depth);
}

// Binds the innermost layer that has a target. With a stack of 0, -1 that is layer 0; with none it
// is the frame's own target.
void GlesRenderer::bindTopTarget() {
    GLuint fb = static_cast<GLuint>(_frameTarget);
    for (auto it = _layerStack.rbegin(); it != _layerStack.rend(); ++it) {
        if (*it >= 0) {
            fb = _layerPool[static_cast<size_t>(*it)].framebuffer;
            break;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
}

void GlesRenderer::beginLayer() {
    if (!_ready) {
        // The -1 keeps begin and end calls paired, so the matching endLayer pops this entry and
        // draws nothing.
        _layerStack.push_back(-1);
        return;
    }
    // Waiting quads belong to the target below. They may include the quad of a layer just ended at
    // this depth, whose texture the clear further down would wipe.
    flush();
    int layer = layerTarget(_layerStack.size());
    // Without a target the layer's content draws straight into what is below: still a picture, no fade.
    _layerStack.push_back(layer);
    bindTopTarget();
    if (layer < 0) {
        return;
    }
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlesRenderer::endLayer(uint8_t opacity) {
    if (_layerStack.empty()) {
        log("GlesRenderer: endLayer without beginLayer");
        return;
    }
    // Draws the layer's last quads while its framebuffer is still bound.
    flush();
    int layer = _layerStack.back();
    _layerStack.pop_back();
    if (layer < 0) {
        return;
    }
    bindTopTarget();
    // A fully transparent layer is dropped, but only after the target below is bound again.
    if (opacity == 0) {
        return;
    }
    // The layer holds colour already weighted by its alpha (drawn with ordinary blending over
    // transparent black), so it goes on as a premultiplied texture over the picture area. Its rows
    // start at the bottom, as GL renders them.
    const float s = _layout.scale;
    const auto fw = static_cast<float>(_layout.frameWidth);
    // For a frame 1000 wide with viewportX 100, viewportWidth 800 and scale 2, the quad spans x 0
    // to 400 and u 0.1 to 0.9, which leaves out the side bars.
    const float x1 = static_cast<float>(_layout.viewportWidth) / s;
    const float y1 = static_cast<float>(_layout.frameHeight) / s;
    const float u0 = static_cast<float>(_layout.viewportX) / fw;
    const float u1 = static_cast<float>(_layout.viewportX + _layout.viewportWidth) / fw;
    auto corner = [opacity](float x, float y, float u, float v) {
        Vertex c;
        c.x = x;
        c.y = y;
        c.a = opacity;
        c.u = u;
        c.v = v;
        return c;
    };
    // A run of its own, drawn with whatever follows it into the target below.
    _runs.push_back({{_layerPool[static_cast<size_t>(layer)].texture, true},
                     BlendMode::Normal,
                     static_cast<int>(_vertices.size() / 4),
                     1});
    const Vertex quad[4] = {corner(0, 0, u0, 0), corner(x1, 0, u1, 0), corner(0, y1, u0, 1),
                            corner(x1, y1, u1, 1)};
    _vertices.insert(_vertices.end(), quad, quad + 4);
}

}  // namespace eng
