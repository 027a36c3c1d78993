// sdl_speaker.h -- the PC speaker on SDL audio: a square wave, silent without a device.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/sdl/square_wave.h"

namespace sdlhost {

class Speaker {
 public:
  // Muted: silent. No audio device: silent, and one line on standard error says so.
  explicit Speaker(bool mute);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // The tone from now on: stamped with the clock the audio thread reads too.
  void Tone(unsigned hz) {
    hz_ = hz;
    if (wave_ && !muted_) wave_->SetTone(hz, Now());
  }
  // The game waits (Delay, a wait for a key): a stop it made since its last wait is a silence,
  // not the end of a frame that sounds the tone again at once.
  void Settle() {
    if (wave_) wave_->Settle();
  }
  // Muted from now on, or sounding again; a speaker that started muted opens its device at the
  // first unmuting.
  void SetMuted(bool mute);

 private:
  static void SDLCALL Callback(void* self, Uint8* stream, int len);
  static uint64_t Now();
  void Open(std::string& why);  // device_ stays 0 on failure, with SDL's reason in `why`

  void OpenQuietly();

  bool muted_ = false;
  bool opened_ = false;  // a device was tried
  unsigned hz_ = 0;      // the game's tone, also while muted
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SquareWave> wave_;
};

}  // namespace sdlhost
