// sdl_presenter.h -- what puts the picture in the window: one kind per file. The host chooses one
// when it opens the window and tells it when and what to show.
//
//   sdl_surface_presenter.cpp   the window's own pixels, painted at the window's size (default)
//   sdl_renderer_presenter.cpp  SDL's renderer: the picture at its own size in a streaming
//                               texture, scaled by the renderer, in step with the display if asked
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boundary/screen.h"
#include "boundary/window_setup.h"

namespace sdlhost {

// Where the picture goes in a window of w x h, filling it as `fit` says.
screen::Rect PictureRect(WindowSetup::Picture fit, int w, int h, int pictureW, int pictureH);

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Paints what of `s` changed since the last picture and shows it. False when nothing was sent:
  // nothing changed, or the window's pixels could not be had (then all is tried again next time).
  virtual bool Show(const screen::Screen& s) = 0;
  // The window lost its pixels (uncovered, resized, full screen): the next Show sends all.
  virtual void Forget() = 0;
  virtual void SetFit(WindowSetup::Picture fit) = 0;
  // Whether showing a picture waits for the display's refresh.
  virtual bool Vsync() const { return false; }
  // What the window shows after showing `s`: its size in pixels and 0xRRGGBB pixels. For tests.
  virtual bool Read(const screen::Screen& s, int& width, int& height, std::vector<uint32_t>& rgb) = 0;
};

// Null, with SDL's reason in `error`, when the window has no pixels of its own to paint.
std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window, WindowSetup::Picture fit,
                                               std::string& error);
// Null, with SDL's reason, when no renderer can be made for the window. With `vsync` each
// picture waits for the display's refresh where the renderer offers it (Vsync() says).
std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window, WindowSetup::Picture fit, bool vsync,
                                                std::string& error);

}  // namespace sdlhost
