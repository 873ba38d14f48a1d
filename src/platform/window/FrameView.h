// Puts the emulated screen into the window: the frame goes into one streaming texture, is
// scaled by nearest neighbour to a whole multiple of itself in a render-target texture, and
// that is scaled linearly into the letterboxed 4:3 picture. The whole-multiple step keeps the
// pixels crisp; the last, small linear step keeps the aspect exact at any window size.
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
  // The textures are lost (SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET).
  void DropTextures();
  // The window's drawable size in pixels (more than its size in window units on HiDPI).
  void OutputSize(int& w, int& h) const;

 private:
  explicit FrameView(SDL_Renderer* renderer);
  bool EnsureFrameTexture(int w, int h);
  SDL_Texture* ScaledFrame(int sx, int sy);

  SDL_Renderer* renderer_;
  bool targets_ = false;
  int max_texture_w_ = 0;
  int max_texture_h_ = 0;
  SDL_Texture* frame_ = nullptr;
  int frame_w_ = 0;
  int frame_h_ = 0;
  SDL_Texture* scaled_ = nullptr;
  int scaled_w_ = 0;
  int scaled_h_ = 0;
  std::vector<std::uint32_t> rgb_;
};

}  // namespace pentoro
