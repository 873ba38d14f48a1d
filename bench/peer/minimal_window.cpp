// The floor the window's key-to-picture benchmark compares the game with: an SDL2 window of the
// given size that answers every key by writing a new colour into a 640x350 streaming texture and
// drawing it, letterboxed to 4:3, through a renderer chosen as the game chooses its own (SDL's
// software renderer where there is no graphics device). Nothing else: no game, no pacing.
//
//   minimal_window WIDTH HEIGHT
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool HasGraphicsDevice() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ignored))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return std::filesystem::exists("/dev/nvidiactl", ignored);
}

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 350;

}  // namespace

int main(int argc, char** argv) {
  const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
  const int height = argc > 2 ? std::atoi(argv[2]) : 960;
  if (!HasGraphicsDevice()) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("minimal-sdl2-window", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  if (!window) return 1;
  SDL_Renderer* renderer = nullptr;
  const Uint32 attempts[] = {
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE,
      SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE,
      0,
  };
  for (const Uint32 flags : attempts) {
    if ((renderer = SDL_CreateRenderer(window, -1, flags))) break;
  }
  if (!renderer) return 1;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                           SDL_TEXTUREACCESS_STREAMING, kFrameWidth, kFrameHeight);
  if (!texture) return 1;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kFrameWidth * kFrameHeight));
  std::uint32_t colour = 0x204060;

  const auto draw = [&] {
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    SDL_Rect dest{0, 0, out_w, out_w * 3 / 4};
    if (dest.h > out_h) dest = {0, 0, out_h * 4 / 3, out_h};
    dest.x = (out_w - dest.w) / 2;
    dest.y = (out_h - dest.h) / 2;
    for (std::uint32_t& p : pixels) p = colour;
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kFrameWidth * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
  };

  draw();
  for (SDL_Event event; SDL_WaitEvent(&event);) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN) {
      colour = (colour * 2654435761u + 12345u) & 0xFFFFFFu;
      draw();
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      draw();
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
