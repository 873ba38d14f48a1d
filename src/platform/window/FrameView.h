// Puts the emulated screen into the window: the frame goes into one streaming texture, is
// scaled by nearest neighbour to a whole multiple of itself in a render-target texture, and
// that is scaled linearly into the letterboxed 4:3 picture. The whole-multiple step keeps the
// pixels crisp; the last, small linear step keeps the aspect exact at any window size.
//
// A key usually changes a few characters, so each present works on the smallest rectangle of
// frame pixels that differ from the last frame presented: only it is uploaded and scaled into
// the render target. The last step redraws only the columns above and below that rectangle
// where the window keeps its picture between presents (SDL's software renderer draws into
// the window's own image) and the columns map one to one (the picture is a whole multiple of
// the frame's width, as the window's default sizes are); there a column's output depends on
// that column alone, so the picture is the same as when drawn whole.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pentoro {

class Framebuffer;

class FrameView {
 public:
  // nullptr and `reason` if the window gets no renderer at all.
  static std::unique_ptr<FrameView> Create(SDL_Window* window, std::string& reason);
  ~FrameView();
  FrameView(const FrameView&) = delete;
  FrameView& operator=(const FrameView&) = delete;

  void Present(const Framebuffer& fb);
  // The next present draws the whole picture (after a resize, an expose, a full-screen switch).
  void RedrawWhole() { whole_ = true; }
  // The textures are lost (SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET).
  void DropTextures();
  // The window's drawable size in pixels (more than its size in window units on HiDPI).
  void OutputSize(int& w, int& h) const;

 private:
  explicit FrameView(SDL_Renderer* renderer);
  bool EnsureFrameTexture(int w, int h);
  // The render target holding the frame scaled by (sx, sy), with `changed` (frame pixels)
  // brought up to date, or all of it when it is new.
  SDL_Texture* ScaledFrame(int sx, int sy, const SDL_Rect& changed);

  SDL_Renderer* renderer_;
  bool targets_ = false;
  // The renderer draws into the window's image, which keeps the picture between presents.
  bool keeps_picture_ = false;
  bool whole_ = true;
  int out_w_ = 0;
  int out_h_ = 0;
  int max_texture_w_ = 0;
  int max_texture_h_ = 0;
  SDL_Texture* frame_ = nullptr;
  int frame_w_ = 0;
  int frame_h_ = 0;
  SDL_Texture* scaled_ = nullptr;
  int scaled_w_ = 0;
  int scaled_h_ = 0;
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint32_t> presented_;  // the frame of the last present, as rgb_
};

// The smallest rectangle holding every pixel where two frames of `width` pixels a row differ;
// empty (w = h = 0) when they are the same. Frames of different sizes differ everywhere.
SDL_Rect ChangedRect(const std::vector<std::uint32_t>& before,
                     const std::vector<std::uint32_t>& after, int width);

}  // namespace pentoro
