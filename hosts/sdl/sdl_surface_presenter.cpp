// sdl_surface_presenter.cpp -- the picture painted into the window's own pixels.
//
//   screen::Screen --screen::Painter (changed rows, scaled into the fit's rectangle)--> window
//   surface --SDL_UpdateWindowSurfaceRects (X11: shared memory, only the rows painted)--> window
#include <cstring>

#include "hosts/sdl/sdl_presenter.h"

namespace sdlhost {

screen::Rect PictureRect(WindowSetup::Picture fit, int w, int h, int pictureW, int pictureH) {
  return fit == WindowSetup::Picture::kPixelExact ? screen::FitPixelExact(w, h, pictureW, pictureH)
                                                   : screen::FitFourThree(w, h);
}

namespace {

bool SameRect(const screen::Rect& a, const screen::Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, WindowSetup::Picture fit) : window_(window), fit_(fit) {}

  bool Show(const screen::Screen& s) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
      painter_.Forget();  // tried again at the next picture
      return false;
    }
    Aim(surface, s);
    rects_.clear();
    for (const screen::Rect& r : painter_.Paint(s)) {
      if (!direct_) {
        const size_t at = static_cast<size_t>(r.y) * static_cast<size_t>(surface->w) + static_cast<size_t>(r.x);
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, &shadow_[at], surface->w * 4, surface->format->format,
                          static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(r.y) * surface->pitch +
                              static_cast<ptrdiff_t>(r.x) * surface->format->BytesPerPixel,
                          surface->pitch);
      }
      rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rects_.empty()) return false;
    if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0) painter_.Forget();
    return true;
  }

  void Forget() override { painter_.Forget(); }

  void SetFit(WindowSetup::Picture fit) override {
    fit_ = fit;
    surface_ = nullptr;  // aimed anew at the next picture
  }

  bool Read(const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) override {
    Show(s);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    width = surface->w;
    height = surface->h;
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool read = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                        SDL_PIXELFORMAT_RGB888, rgb.data(), width * 4) == 0;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    for (uint32_t& p : rgb) p &= 0xFFFFFF;
    return read;
  }

 private:
  // Points the painter at the window's surface, anew whenever SDL made the surface anew or the
  // picture's rectangle moved (a pixel-exact picture of another size). A surface that is not 32
  // bits a pixel gets a buffer of ours, converted as it is sent.
  void Aim(SDL_Surface* surface, const screen::Screen& s) {
    const screen::Rect dest = PictureRect(fit_, surface->w, surface->h, s.Width(), s.Height());
    if (surface == surface_ && surface->w == surfaceW_ && surface->h == surfaceH_ && surface->pixels == surfacePixels_ &&
        painter_.HasTarget() && SameRect(dest, painter_.Dest())) {
      return;
    }
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    surfacePixels_ = surface->pixels;
    direct_ = surface->format->BytesPerPixel == 4;
    if (direct_) {
      const screen::Palette palette = screen::MakePalette(
          [](uint32_t rgb, void* format) {
            return SDL_MapRGB(static_cast<SDL_PixelFormat*>(format), static_cast<Uint8>(rgb >> 16),
                              static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
          },
          surface->format);
      painter_.SetTarget(surface->pixels, surface->pitch, surface->w, surface->h, dest, palette);
    } else {
      shadow_.assign(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h), 0);
      painter_.SetTarget(shadow_.data(), surface->w * 4, surface->w, surface->h, dest, screen::PaletteXrgb());
    }
  }

  SDL_Window* window_;
  WindowSetup::Picture fit_;
  screen::Painter painter_;
  // The window's surface the painter was last aimed at.
  SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  void* surfacePixels_ = nullptr;
  bool direct_ = true;
  std::vector<uint32_t> shadow_;  // the picture for a surface of another pixel size
  std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, WindowSetup::Picture fit,
                                               std::string& error) {
  // The picture is painted by us into the window's own pixels. On X11 those go to the server
  // through shared memory, rows that changed only; SDL would otherwise put them in an OpenGL
  // texture and send the whole window each time, costly where OpenGL is drawn in software.
  // Elsewhere SDL picks what suits the system. SDL_FRAMEBUFFER_ACCELERATION still decides.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window) == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SurfacePresenter>(window, fit);
}

}  // namespace sdlhost
