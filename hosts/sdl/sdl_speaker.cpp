// sdl_speaker.cpp -- the PC speaker on SDL audio: a square wave, silent without a device.
#include "hosts/sdl/sdl_speaker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "hosts/sdl/sdl_system.h"

namespace sdlhost {

Speaker::Speaker(bool mute) : muted_(mute) {
  if (!mute) OpenQuietly();
}

void Speaker::SetMuted(bool mute) {
  muted_ = mute;
  if (!mute && !opened_) OpenQuietly();
  if (wave_) wave_->SetTone(mute ? 0 : hz_, Now());
}

void Speaker::OpenQuietly() {
  opened_ = true;
  std::string why;
  {
    // The sound systems that SDL tries on its way to one that works (PipeWire, PulseAudio,
    // ALSA ...) each complain on standard error when the machine has none: they are tried
    // quietly, and the speaker says once what it found.
    const int saved = HushStandardError();
    Open(why);
    RestoreStandardError(saved);
  }
  if (device_ == 0) std::fprintf(stderr, "koralimbus: no sound device (%s); the game plays without sound\n", why.c_str());
}

void Speaker::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 256;  // about 5 ms: the tone is looked at that often, and played that late
  want.callback = &Speaker::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  wave_ = std::make_unique<SquareWave>(have.freq, have.samples);
  SDL_PauseAudioDevice(device_, 0);
}

Speaker::~Speaker() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

uint64_t Speaker::Now() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

void SDLCALL Speaker::Callback(void* self, Uint8* stream, int len) {
  auto* speaker = static_cast<Speaker*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  const size_t n = static_cast<size_t>(len) / sizeof(float);
  if (speaker->wave_) {
    speaker->wave_->Fill(out, n, Now());
  } else {
    std::fill(out, out + n, 0.0f);
  }
}

}  // namespace sdlhost
