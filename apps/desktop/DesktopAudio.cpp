/*
 * Plays sounds and music through an SDL device whose callback pulls mono floats from a mixer. That
 * callback runs on SDL's audio thread, so the other methods change the mixer only while holding
 * the device lock. With no device open, device_ stays 0, those methods do nothing, and problem_
 * holds the reason.
 */
#include "DesktopAudio.h"

#include <SDL.h>

namespace ledge::play {
namespace {

constexpr int kRate = 44100;

} // namespace

DesktopAudio::DesktopAudio(bool open) {
    if (!open) {
        problem_ = "off while --frames runs";
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512; // about 12 ms: a jump is heard with its frame
    want.callback = &DesktopAudio::callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // SDL converts our mono floats to whatever the device takes.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device == 0) {
        problem_ = SDL_GetError();
        // The destructor returns early when device_ is 0, so the subsystem has to be released
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    bank_ = std::make_unique<host::SoundBank>(host::builtinSoundBank(kRate));
    music_ = std::make_unique<host::MusicBank>(host::builtinMusic(kRate));
    mixer_ = std::make_unique<host::SoundMixer>(*bank_);
    device_ = device;
    // SDL opens devices paused. Unpausing last means the callback cannot run before mixer_ exists.
    SDL_PauseAudioDevice(device_, 0);
}

DesktopAudio::~DesktopAudio() {
    if (device_ == 0) return;
    // Closing comes first, as it ends the callbacks before the mixer and banks are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DesktopAudio::callback(void* self, unsigned char* stream, int bytes) {
    auto* audio = static_cast<DesktopAudio*>(self);
    // SDL counts bytes, the mixer floats: 2048 bytes are 512 samples.
    audio->mixer_->mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
}

void DesktopAudio::play(host::Sound sound) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_->play(sound);
    SDL_UnlockAudioDevice(device_);
}

void DesktopAudio::music(host::Tune tune) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_->setMusic(&(*music_)[tune]);
    SDL_UnlockAudioDevice(device_);
}

void DesktopAudio::apply(const host::SoundSettings& settings) {
    if (device_ == 0) return;
    // One lock spans all four changes, so no buffer is mixed with half of them.
    SDL_LockAudioDevice(device_);
    mixer_->setEnabled(settings.sound);
    mixer_->setVolume(host::volumeGain(settings.volume));
    mixer_->setMusicEnabled(settings.music);
    mixer_->setMusicVolume(host::volumeGain(settings.volume));
    SDL_UnlockAudioDevice(device_);
}

} // namespace ledge::play
