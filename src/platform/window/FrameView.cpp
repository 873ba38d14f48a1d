// The frame in a streaming texture, scaled crisp to the window and letterboxed.
#include "platform/window/FrameView.h"

#include <algorithm>

#include "platform/Framebuffer.h"
#include "platform/window/Letterbox.h"

namespace pentoro {

std::unique_ptr<FrameView> FrameView::Create(SDL_Window* window, std::string& reason) {
  // Accelerated with vsync where there is a GPU, else whatever works.
  const Uint32 attempts[] = {
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE,
      SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE,
      0,
  };
  for (Uint32 flags : attempts) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags))
      return std::unique_ptr<FrameView>(new FrameView(renderer));
  }
  reason = SDL_GetError();
  return nullptr;
}

FrameView::FrameView(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    max_texture_w_ = info.max_texture_width;
    max_texture_h_ = info.max_texture_height;
  }
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

FrameView::~FrameView() {
  DropTextures();
  SDL_DestroyRenderer(renderer_);
}

void FrameView::DropTextures() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (scaled_) SDL_DestroyTexture(scaled_);
  frame_ = scaled_ = nullptr;
  frame_w_ = frame_h_ = scaled_w_ = scaled_h_ = 0;
}

void FrameView::OutputSize(int& w, int& h) const {
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) w = h = 0;
}

bool FrameView::EnsureFrameTexture(int w, int h) {
  if (frame_ && frame_w_ == w && frame_h_ == h) return true;
  if (frame_) SDL_DestroyTexture(frame_);
  // RGB888 is 0x00RRGGBB in a native 32-bit word, as the framebuffer renders it.
  frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!frame_) return false;
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  frame_w_ = w;
  frame_h_ = h;
  return true;
}

SDL_Texture* FrameView::ScaledFrame(int sx, int sy) {
  const int w = frame_w_ * sx;
  const int h = frame_h_ * sy;
  if (!scaled_ || scaled_w_ != w || scaled_h_ != h) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    scaled_w_ = scaled_ ? w : 0;
    scaled_h_ = scaled_ ? h : 0;
    if (!scaled_) return nullptr;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  }
  if (SDL_SetRenderTarget(renderer_, scaled_) != 0) return nullptr;
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return scaled_;
}

void FrameView::Present(const Framebuffer& fb) {
  const int w = fb.Width();
  const int h = fb.Height();
  fb.RenderShown(rgb_);
  if (static_cast<int>(rgb_.size()) < w * h || !EnsureFrameTexture(w, h)) return;
  SDL_UpdateTexture(frame_, nullptr, rgb_.data(), w * static_cast<int>(sizeof(std::uint32_t)));

  int out_w = 0;
  int out_h = 0;
  OutputSize(out_w, out_h);
  const PixelRect picture = Letterbox(out_w, out_h, w, h).Picture();

  // The smallest whole multiple at least as large as the picture, so the linear step only
  // shrinks a little (never by half or more, where it would drop pixel rows).
  int sx = std::max(1, (picture.w + w - 1) / w);
  int sy = std::max(1, (picture.h + h - 1) / h);
  if (max_texture_w_ > 0) sx = std::max(1, std::min(sx, max_texture_w_ / w));
  if (max_texture_h_ > 0) sy = std::max(1, std::min(sy, max_texture_h_ / h));
  SDL_Texture* source = frame_;
  if (targets_ && (sx > 1 || sy > 1)) {
    if (SDL_Texture* scaled = ScaledFrame(sx, sy)) source = scaled;
  }

  const SDL_Rect dest{picture.x, picture.y, picture.w, picture.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace pentoro
