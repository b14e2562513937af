// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_peer.h"

#include <SDL.h>

// Renders a list of triangles as outlines, flat fills or textured fills into an ARGB surface in
// memory, through SDL's software renderer. Load turns the triangles into three vertex arrays, one
// for each mode, and Draw submits the array its mode needs. Clear and Draw flush, so the memory
// that Pixels returns is up to date after either. A null renderer marks a failed construction and
// turns Load, Clear and Draw into no-ops.
struct SdlPeerQF::State {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<SDL_Vertex> flat;
  std::vector<SDL_Vertex> textured;
  std::vector<SDL_FPoint> lines;  // four corners a triangle, the first again last
};

SdlPeerQF::SdlPeerQF(int width, int height) : state_(std::make_unique<State>()) {
  state_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (state_->surface != nullptr) state_->renderer = SDL_CreateSoftwareRenderer(state_->surface);
  if (state_->renderer == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  SDL_SetRenderDrawBlendMode(state_->renderer, SDL_BLENDMODE_NONE);
}

// The renderer goes before the surface because it draws into that surface's memory, and the
// texture before the renderer it belongs to.
SdlPeerQF::~SdlPeerQF() {
  if (state_->texture != nullptr) SDL_DestroyTexture(state_->texture);
  if (state_->renderer != nullptr) SDL_DestroyRenderer(state_->renderer);
  if (state_->surface != nullptr) SDL_FreeSurface(state_->surface);
}

void SdlPeerQF::Load(const std::vector<PeerTriangleQF>& triangles, const PeerTextureQF& texture) {
  if (state_->renderer == nullptr) return;
  if (state_->texture != nullptr) SDL_DestroyTexture(state_->texture);
  // SDL reads this hint when a texture is created, so it has to be set before the next call.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  state_->texture = SDL_CreateTexture(state_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      texture.width, texture.height);
  if (state_->texture == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  SDL_UpdateTexture(state_->texture, nullptr, texture.argb.data(), texture.width * 4);
  SDL_SetTextureBlendMode(state_->texture, SDL_BLENDMODE_NONE);
  state_->flat.clear();
  state_->textured.clear();
  state_->lines.clear();
  // Corners give u and v in texels, SDL wants fractions of the texture: at width 64, u = 32
  // becomes 0.5.
  const float du = 1.0f / static_cast<float>(texture.width);
  const float dv = 1.0f / static_cast<float>(texture.height);
  for (const PeerTriangleQF& t : triangles) {
    const SDL_Color color{static_cast<Uint8>(t.argb >> 16), static_cast<Uint8>(t.argb >> 8),
                          static_cast<Uint8>(t.argb), 255};
    for (const PeerCornerQF& c : t.corner) {
      // Filled triangles get their corners at pixel centres, (10, 20) becoming (10.5, 20.5), while
      // the lines below keep the coordinates as given.
      state_->flat.push_back(SDL_Vertex{{c.x + 0.5f, c.y + 0.5f}, color, {0, 0}});
      // White leaves the texels unchanged, as SDL multiplies them by the vertex colour.
      state_->textured.push_back(
          SDL_Vertex{{c.x + 0.5f, c.y + 0.5f}, SDL_Color{255, 255, 255, 255}, {c.u * du, c.v * dv}});
      state_->lines.push_back(SDL_FPoint{c.x, c.y});
    }
    state_->lines.push_back(SDL_FPoint{t.corner[0].x, t.corner[0].y});
  }
}

void SdlPeerQF::Clear() {
  if (state_->renderer == nullptr) return;
  SDL_SetRenderDrawColor(state_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(state_->renderer);
  SDL_RenderFlush(state_->renderer);
}

void SdlPeerQF::Draw(PeerModeQF mode) {
  SDL_Renderer* r = state_->renderer;
  if (r == nullptr) return;
  switch (mode) {
    case PeerModeQF::kWire:
      SDL_SetRenderDrawColor(r, 255, 255, 0, 255);
      // Each group of four points is a closed outline of its own, so no line joins one triangle to
      // the next.
      for (size_t i = 0; i + 4 <= state_->lines.size(); i += 4) SDL_RenderDrawLinesF(r, &state_->lines[i], 4);
      break;
    case PeerModeQF::kFlat:
      SDL_RenderGeometry(r, nullptr, state_->flat.data(), static_cast<int>(state_->flat.size()), nullptr, 0);
      break;
    case PeerModeQF::kTexture:
      SDL_RenderGeometry(r, state_->texture, state_->textured.data(),
                         static_cast<int>(state_->textured.size()), nullptr, 0);
      break;
  }
  SDL_RenderFlush(r);
}

const void* SdlPeerQF::Pixels() const {
  return state_->surface != nullptr ? state_->surface->pixels : nullptr;
}
