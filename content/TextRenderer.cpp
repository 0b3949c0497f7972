// Text through SDL_ttf; one lock because the font library is not safe to share between threads.
#include "content/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>

namespace content {

namespace {

// Draws a text in two passes, a dark outlined rim and a white face laid over it, and hands back
// one Canvas. The public call holds the lock throughout, takes its fonts from a cache filled on
// first use, and has each SDL surface's pixels copied out before freeing it. Fonts stay open until
// the renderer is destroyed.
Canvas fromSurface(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) throw std::runtime_error(std::string("text: ") + SDL_GetError());
    Canvas c(rgba->w, rgba->h);
    c.blit(static_cast<const uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch, 0, 0);
    SDL_FreeSurface(rgba);
    return c;
}

}  // namespace

TextRenderer::TextRenderer(std::string fontPath) : path_(std::move(fontPath)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        throw std::runtime_error(std::string("text: ") + TTF_GetError());
}

TextRenderer::~TextRenderer() {
    for (auto& [key, f] : fonts_)
        TTF_CloseFont(f);
}

// Call with mutex_ held, since fonts_ changes here without a lock. The outline is a setting of the
// open font, so each pair of size and outline keeps its own handle.
TTF_Font* TextRenderer::font(int size, int outline) {
    auto key = std::make_pair(size, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), size);
    if (!f) throw std::runtime_error("text: cannot open " + path_ + ": " + TTF_GetError());
    TTF_SetFontOutline(f, outline);
    fonts_[key] = f;
    return f;
}

Canvas TextRenderer::render(const std::string& text, int size) {
    std::lock_guard<std::mutex> lock(mutex_);
    int outline = size >= 20 ? 2 : 1;
    SDL_Surface* rim = TTF_RenderUTF8_Blended(font(size, outline), text.c_str(), {20, 20, 30, 255});
    SDL_Surface* face = TTF_RenderUTF8_Blended(font(size, 0), text.c_str(), {255, 255, 255, 255});
    if (!rim || !face) throw std::runtime_error(std::string("text: ") + TTF_GetError());
    Canvas out = fromSurface(rim);
    Canvas inner = fromSurface(face);
    // The rim reaches past the letters by the outline's width, so the face moves in by as much: 2
    // pixels each way at size 24, 1 at size 12.
    out.blit(inner.pixels().data(), inner.width(), inner.height(), inner.width() * 4, outline,
             outline);
    SDL_FreeSurface(rim);
    SDL_FreeSurface(face);
    return out;
}

}  // namespace content
