// The frame in a streaming texture, scaled crisp to the window and letterboxed.
#include "platform/window/FrameView.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/Framebuffer.h"
#include "platform/realtime/Letterbox.h"

namespace pentoro {

std::unique_ptr<FrameView> FrameView::Create(SDL_Window* window, std::string& reason) {
  // Accelerated with vsync where there is a GPU, else whatever works.
  const Uint32 attempts[] = {
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE,
      SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE,
      0,
  };
  // Each attempt asks for less than the one before; flags of 0 leave the choice to SDL. If all
  // fail, `reason` gets the last attempt's error.
  for (Uint32 flags : attempts) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags))
      return std::unique_ptr<FrameView>(new FrameView(renderer));
  }
  reason = SDL_GetError();
  return nullptr;
}

FrameView::FrameView(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  // If the query fails, the size limits stay 0, which Present takes as no limit, and the null name
  // leaves keeps_picture_ false, so each present draws the whole picture.
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    max_texture_w_ = info.max_texture_width;
    max_texture_h_ = info.max_texture_height;
  }
  targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  keeps_picture_ = info.name && std::strcmp(info.name, "software") == 0;
}

SDL_Rect ChangedRect(const std::vector<std::uint32_t>& before,
                     const std::vector<std::uint32_t>& after, int width) {
  const auto w = static_cast<std::size_t>(std::max(1, width));
  const int rows = static_cast<int>(after.size() / w);
  // This also covers the first present, when `before` is still empty, and keeps the row
  // comparisons inside both buffers.
  if (before.size() != after.size()) return {0, 0, width, rows};
  int top = rows;
  int bottom = -1;
  std::size_t left = w;
  std::size_t right = 0;
  for (int y = 0; y < rows; ++y) {
    const std::uint32_t* a = before.data() + static_cast<std::size_t>(y) * w;
    const std::uint32_t* b = after.data() + static_cast<std::size_t>(y) * w;
    // Past this test the row has a differing pixel, so both scans below stop inside it.
    if (std::memcmp(a, b, w * sizeof(std::uint32_t)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    std::size_t x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = w;
    while (a[x - 1] == b[x - 1]) --x;
    // `right` is one past the last differing column. With width 4, differences at x = 1 in row 0
    // and x = 2 in row 1 give left 1, right 3, and so {1, 0, 2, 2}.
    right = std::max(right, x);
  }
  if (bottom < 0) return {0, 0, 0, 0};
  return {static_cast<int>(left), top, static_cast<int>(right - left), bottom - top + 1};
}

FrameView::~FrameView() {
  // The textures go first, because destroying the renderer frees those it still has and would
  // leave these pointers dangling.
  DropTextures();
  SDL_DestroyRenderer(renderer_);
}

void FrameView::DropTextures() {
  if (frame_) SDL_DestroyTexture(frame_);
  if (scaled_) SDL_DestroyTexture(scaled_);
  frame_ = scaled_ = nullptr;
  frame_w_ = frame_h_ = scaled_w_ = scaled_h_ = 0;
  whole_ = true;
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
  // A new streaming texture has no defined contents, so the next upload must cover all of it.
  whole_ = true;
  return true;
}

SDL_Texture* FrameView::ScaledFrame(int sx, int sy, const SDL_Rect& changed) {
  const int w = frame_w_ * sx;
  const int h = frame_h_ * sy;
  bool fresh = false;
  if (!scaled_ || scaled_w_ != w || scaled_h_ != h) {
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    scaled_w_ = scaled_ ? w : 0;
    scaled_h_ = scaled_ ? h : 0;
    if (!scaled_) return nullptr;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    fresh = true;
  }
  if (SDL_SetRenderTarget(renderer_, scaled_) != 0) {
    // Whatever the target holds now is not known to be this frame.
    SDL_DestroyTexture(scaled_);
    scaled_ = nullptr;
    scaled_w_ = scaled_h_ = 0;
    return nullptr;
  }
  // A target can be new while `changed` is only a part, for instance when an earlier present could
  // not create one, so it is filled from the whole frame.
  if (fresh) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  } else {
    // A whole multiple by nearest neighbour: each frame pixel becomes its own sx x sy block, so
    // the changed rectangle scales on its own to what the whole frame would give there.
    const SDL_Rect to{changed.x * sx, changed.y * sy, changed.w * sx, changed.h * sy};
    SDL_RenderCopy(renderer_, frame_, &changed, &to);
  }
  // Drawing goes back to the window here; otherwise Present would draw into the target.
  SDL_SetRenderTarget(renderer_, nullptr);
  return scaled_;
}

void FrameView::Present(const Framebuffer& fb) {
  const int w = fb.Width();
  const int h = fb.Height();
  fb.RenderShown(rgb_);
  if (static_cast<int>(rgb_.size()) < w * h || !EnsureFrameTexture(w, h)) return;

  int out_w = 0;
  int out_h = 0;
  OutputSize(out_w, out_h);
  if (out_w != out_w_ || out_h != out_h_) whole_ = true;
  out_w_ = out_w;
  out_h_ = out_h;
  SDL_Rect changed{0, 0, w, h};
  if (!whole_) {
    changed = ChangedRect(presented_, rgb_, w);
    // The window shows this frame already.
    if (changed.w == 0) return;
  }
  const int pitch = w * static_cast<int>(sizeof(std::uint32_t));
  // The source pointer is the rectangle's first pixel, but the pitch stays a full frame row. In a
  // frame 320 wide, a rectangle at (8, 16) starts 16 * 320 + 8 = 5128 pixels in.
  SDL_UpdateTexture(frame_, &changed,
                    rgb_.data() +
                        static_cast<std::size_t>(changed.y) * static_cast<std::size_t>(w) +
                        static_cast<std::size_t>(changed.x),
                    pitch);
  const Letterbox box(out_w, out_h, w, h);
  const PixelRect picture = box.Picture();
  int sx = box.Crisp().x;
  int sy = box.Crisp().y;
  // The multiple is cut to what a texture can hold: a limit of 2048 and a frame 640 wide turn 4
  // into 3, and the last linear step makes up the rest.
  if (max_texture_w_ > 0) sx = std::max(1, std::min(sx, max_texture_w_ / w));
  if (max_texture_h_ > 0) sy = std::max(1, std::min(sy, max_texture_h_ / h));
  SDL_Texture* source = frame_;
  int source_sx = 1;
  if (targets_ && (sx > 1 || sy > 1)) {
    if (SDL_Texture* scaled = ScaledFrame(sx, sy, changed)) {
      source = scaled;
      source_sx = sx;
    }
  }
  const int source_w = frame_w_ * source_sx;
  const int source_h = source == frame_ ? frame_h_ : scaled_h_;

  const SDL_Rect dest{picture.x, picture.y, picture.w, picture.h};
  // For example, a frame 320 wide at sx = 2 in a picture 640 wide: changed columns 8 to 23 become
  // source columns 16 to 47, drawn at the same offset from picture.x.
  if (!whole_ && keeps_picture_ && source_w == picture.w) {
    // Columns map one to one: the changed columns, full height, scaled as in the whole picture.
    const SDL_Rect from{changed.x * source_sx, 0, changed.w * source_sx, source_h};
    const SDL_Rect to{picture.x + from.x, picture.y, from.w, picture.h};
    SDL_RenderCopy(renderer_, source, &from, &to);
  } else {
    // The clear also blackens the bars around the picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, source, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
  // Swapped only once shown, so a present that returned early leaves presented_ as the frame in
  // the window; the old buffer is reused for the next render.
  rgb_.swap(presented_);
  whole_ = false;
}

}  // namespace pentoro
