/*
 * Stacks an SDL surface, a software renderer on it and the engine's Renderer on top, then draws
 * the Director's scene through them and hands the surface's bytes to the PNG writer.
 */
#include "HeadlessFrame.h"

#include "SdlWindow.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/PngWriter.h"

namespace eng {

std::unique_ptr<HeadlessFrame> HeadlessFrame::create(int width, int height) {
    std::unique_ptr<HeadlessFrame> f(new HeadlessFrame());
    f->_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!f->_surface) {
        log("HeadlessFrame: cannot make a %d x %d surface: %s", width, height, SDL_GetError());
        return nullptr;
    }
    f->_sdlRenderer = Renderer::createForSurface(f->_surface);
    // Already logged by createForSurface; the destructor of f frees the surface.
    if (!f->_sdlRenderer) {
        return nullptr;
    }
    f->_renderer = std::make_unique<Renderer>(f->_sdlRenderer);
    f->_layout = desktopFrameLayout(width, height);
    applyFrameLayout(f->_layout);
    return f;
}

HeadlessFrame::~HeadlessFrame() {
    // Goes first: its destructor destroys SDL textures, which need the SDL renderer alive, and
    // that in turn draws into the surface.
    _renderer.reset();
    if (_sdlRenderer) {
        SDL_DestroyRenderer(_sdlRenderer);
    }
    if (_surface) {
        SDL_FreeSurface(_surface);
    }
}

void HeadlessFrame::drawFrame() {
    _renderer->beginFrame(_layout);
    Director::getInstance()->drawScene(*_renderer);
    // Flushes SDL's batched commands, so the surface holds the finished picture afterwards.
    _renderer->endFrame();
}

bool HeadlessFrame::saveScreenshot(const std::string& path) {
    drawFrame();
    return writePng(path, static_cast<const uint8_t*>(_surface->pixels), _surface->w, _surface->h,
                    _surface->pitch);
}

}  // namespace eng
