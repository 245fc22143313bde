/*
 * Opens one sound device through SDL_mixer and lends out its channels. Instance makes it on
 * demand, and if the real device does not open, SDL's dummy driver takes its place. A channel from
 * Play stays taken until Release, even after its sound has ended, so a late SetVolume cannot reach
 * another holder's sound.
 */
#include "display/audio/speaker.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "base/system/fresh_start.h"

namespace display {
namespace {

constexpr int kSampleRate = 48000;
constexpr int kBufferSamples = 1024;

bool HasVisibleWindow() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::string_view(driver) != "offscreen";
}

bool OpenSoundDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kBufferSamples) == 0) return true;
  // Takes back the initialization, so that a second attempt reads the driver hint afresh.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}

std::shared_ptr<Speaker>& TheSpeaker() {
  static std::shared_ptr<Speaker> speaker;
  return speaker;
}

/// The device closes once the sounds that are still playing let go of it, and opens again on the next use.
ON_FRESH_START(Speaker) { TheSpeaker().reset(); }

}  // namespace

const std::shared_ptr<Speaker>& Speaker::Instance() {
  std::shared_ptr<Speaker>& speaker = TheSpeaker();
  if (!speaker) speaker.reset(new Speaker);
  return speaker;
}

Speaker::Speaker() {
  // Hints come before the subsystem starts, because SDL reads them then.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!HasVisibleWindow()) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (!OpenSoundDevice()) {
    Log::Warning("There will be no sound: {0}", SDL_GetError());
    // The override priority beats a driver named in the environment, which an ordinary hint does
    // not.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenSoundDevice()) throw Error(Format("Sound could not be started: {0}", SDL_GetError()));
  }
  Mix_AllocateChannels(kChannels);

  int rate = 0;
  int outputs = 0;
  Uint16 format = 0;
  // The device may have opened with another format than the one requested, so the real one is read
  // back.
  Mix_QuerySpec(&rate, &format, &outputs);
  // At 48000 Hz, two outputs and 16 bits this is 48000 * 2 * 16 / 8 = 192000.
  m_BytesPerSecond = rate * outputs * SDL_AUDIO_BITSIZE(format) / 8;
}

Speaker::~Speaker() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Speaker::Samples Speaker::Decode(std::string_view bytes) const {
  // SDL_mixer converts to the device's format, which is why SecondsOf can divide by the device's
  // byte rate. The `true` makes it close the stream.
  Samples samples(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), ToInt32(bytes.size())), true), Mix_FreeChunk);
  if (!samples) throw Error(Format("not a sound file: {0}", Mix_GetError()));
  return samples;
}

double Speaker::SecondsOf(const Samples& samples) const { return samples->alen / m_BytesPerSecond; }

int Speaker::Play(const Samples& samples, bool loop, float volume) {
  for (int channel = 0; channel < kChannels; ++channel) {
    // A channel released without a cut may still be playing its last samples, so being free is not
    // enough.
    if (m_Taken[channel] || Mix_Playing(channel)) continue;
    // Set before playing, or the first samples would sound at the volume of the last user.
    SetVolume(channel, volume);
    m_Taken[channel] = Mix_PlayChannel(channel, samples.get(), loop ? -1 : 0) == channel;
    return m_Taken[channel] ? channel : kNoChannel;
  }
  return kNoChannel;
}

void Speaker::SetVolume(int channel, float volume) {
  // SDL_mixer takes channel -1 to mean all channels, so kNoChannel must not get through, here or
  // in Release.
  if (channel != kNoChannel) Mix_Volume(channel, RoundToInt32(Clamp01(volume) * MIX_MAX_VOLUME));
}

void Speaker::Release(int channel, bool cutOff) {
  if (channel == kNoChannel) return;
  if (cutOff) Mix_HaltChannel(channel);
  m_Taken[channel] = false;
}

}  // namespace display
