// sdl_speaker.h -- the PC speaker on SDL audio: a square wave, silent without a device.
#pragma once
#include <SDL.h>

#include <memory>

#include "platform/sdl/square_wave.h"

namespace sdlhost {

class Speaker {
 public:
  explicit Speaker(bool mute);  // muted, or no audio device: silent, and no error
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  void Tone(unsigned hz) {
    if (wave_) wave_->SetTone(hz);
  }

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SquareWave> wave_;
};

}  // namespace sdlhost
