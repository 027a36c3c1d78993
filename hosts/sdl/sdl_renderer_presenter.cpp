// sdl_renderer_presenter.cpp -- the picture through SDL's renderer, in step with the display's
// refresh where it offers that.
//
//   screen::Screen --screen::Painter (changed rows, at the picture's own size)--> buffer of ours
//   --SDL_UpdateTexture (those rows)--> streaming texture --SDL_RenderCopy (nearest, into the
//   fit's rectangle)--> SDL_RenderPresent (vsync: at the display's refresh)
//
// The buffer is ours because a locked streaming texture need not keep what it held, and only
// the rows that changed are painted.
#include "hosts/sdl/sdl_presenter.h"

namespace sdlhost {

namespace {

class RendererPresenter final : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, WindowSetup::Picture fit) : renderer_(renderer), fit_(fit) {
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }

  ~RendererPresenter() override {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }

  bool Show(const screen::Screen& s) override {
    if (!Aim(s)) return false;
    const std::vector<screen::Rect>& written = painter_.Paint(s);
    for (const screen::Rect& r : written) {
      const SDL_Rect rect{r.x, r.y, r.w, r.h};
      const size_t at = static_cast<size_t>(r.y) * static_cast<size_t>(width_) + static_cast<size_t>(r.x);
      if (SDL_UpdateTexture(texture_, &rect, &pixels_[at], width_ * 4) != 0) painter_.Forget();
    }
    if (written.empty() && !lost_) return false;
    lost_ = false;
    if (!Draw()) {
      Forget();
      return false;
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

  void Forget() override { lost_ = true; }
  void SetFit(WindowSetup::Picture fit) override {
    fit_ = fit;
    lost_ = true;
  }
  bool Vsync() const override { return vsync_; }

  bool Read(const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) override {
    // Drawn again and read back before it is shown: what the back buffer holds after a present
    // is not defined.
    Show(s);
    if (!Draw() || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, rgb.data(), width * 4) == 0;
    SDL_RenderPresent(renderer_);
    for (uint32_t& p : rgb) p &= 0xFFFFFF;
    return read;
  }

 private:
  // A texture and a buffer of the picture's size, made anew when that changes.
  bool Aim(const screen::Screen& s) {
    if (texture_ != nullptr && s.Width() == width_ && s.Height() == height_) return true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    width_ = s.Width();
    height_ = s.Height();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (texture_ == nullptr) {
      width_ = height_ = 0;
      return false;
    }
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    painter_.SetTarget(pixels_.data(), width_ * 4, width_, height_, screen::Rect{0, 0, width_, height_},
                       screen::PaletteXrgb());
    return true;
  }

  // The whole window: black, and the texture scaled into the picture's rectangle.
  bool Draw() {
    int w = 0, h = 0;
    if (texture_ == nullptr || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    const screen::Rect r = PictureRect(fit_, w, h, width_, height_);
    const SDL_Rect dest{r.x, r.y, r.w, r.h};
    return SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) == 0 && SDL_RenderClear(renderer_) == 0 &&
           SDL_RenderCopy(renderer_, texture_, nullptr, &dest) == 0;
  }

  SDL_Renderer* renderer_;
  WindowSetup::Picture fit_;
  bool vsync_ = false;
  bool lost_ = true;  // the window must be drawn whole at the next picture
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  screen::Painter painter_;
};

}  // namespace

std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window, WindowSetup::Picture fit, bool vsync,
                                                std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (renderer == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<RendererPresenter>(renderer, fit);
}

}  // namespace sdlhost
