/*
 * Synthesises the effects and tunes, hands them to the page as audio buffers and plays them by
 * number; it also keeps the progress text in localStorage. The page's side of the state hangs on
 * Module. The constructor sets up the listener, the first gesture makes the context, and the
 * exported ledge_audio_unlocked leads to unlocked(), which fills the buffers. Until then play()
 * and music() do nothing, while apply() already stores the gains.
 */
#include "WebAudio.h"

#include "host/Music.h"
#include "host/SoundMixer.h"
#include "host/Synth.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

// Synthesis and createBuffer both get this rate; if they differed, sounds would play at the wrong
// pitch and length.
constexpr int kRate = 22050; // Web Audio resamples to the device

// One listener for touches, clicks and keys; the first one makes the context (inside the gesture,
// as browsers require) and tells the game.
EM_JS(void, ledge_js_audio_listen, (), {
    const unlock = () => {
        window.removeEventListener('pointerdown', unlock, true);
        window.removeEventListener('keydown', unlock, true);
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context || Module.ledgeAudio) return;
        const context = new Context();
        Module.ledgeAudio = context;
        Module.ledgeSounds = [];
        if (context.state === 'suspended') context.resume();
        Module._ledge_audio_unlocked();
    };
    window.addEventListener('pointerdown', unlock, true);
    window.addEventListener('keydown', unlock, true);
});

// The pointer is a byte address and HEAPF32 counts floats, hence the shift: address 4096 is index
// 1024. set() copies the samples, so the C++ bank may go once this returns.
EM_JS(void, ledge_js_audio_define, (int id, const float* samples, int count, int rate), {
    const context = Module.ledgeAudio;
    if (!context || count <= 0) return;
    const buffer = context.createBuffer(1, count, rate);
    buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
    Module.ledgeSounds[id] = buffer;
});

// A buffer source can be started just once, so a play makes its own, and overlapping effects do
// not cut each other off.
EM_JS(void, ledge_js_audio_play, (int id, float gain), {
    const context = Module.ledgeAudio;
    const buffer = context && Module.ledgeSounds[id];
    if (!buffer) return;
    const source = context.createBufferSource();
    source.buffer = buffer;
    const volume = context.createGain();
    volume.gain.value = gain;
    source.connect(volume);
    volume.connect(context.destination);
    source.start();
});

// Tunes are buffers after the effects (id kSoundCount + tune); one plays at a time, looped, through
// a gain that the settings set.
EM_JS(void, ledge_js_music_play, (int id, float gain), {
    const context = Module.ledgeAudio;
    const buffer = context && Module.ledgeSounds[id];
    if (!buffer) return;
    if (Module.ledgeMusic) Module.ledgeMusic.stop();
    if (!Module.ledgeMusicGain) {
        // One gain node serves all tunes, so a settings change reaches the loop that is already
        // running.
        Module.ledgeMusicGain = context.createGain();
        Module.ledgeMusicGain.connect(context.destination);
    }
    Module.ledgeMusicGain.gain.value = gain;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(Module.ledgeMusicGain);
    source.start();
    Module.ledgeMusic = source;
});

EM_JS(void, ledge_js_music_gain, (float gain), {
    if (Module.ledgeMusicGain) Module.ledgeMusicGain.gain.value = gain;
});

// The text is allocated with one byte for the closing zero, and the caller frees it. Blocked
// storage throws and counts as empty.
EM_JS(char*, ledge_js_progress_load, (), {
    let text = '';
    try { text = localStorage.getItem('ledge.progress') || ''; } catch (e) { text = ''; }
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(void, ledge_js_progress_store, (const char* text), {
    try { localStorage.setItem('ledge.progress', UTF8ToString(text)); } catch (e) { console.warn('progress not saved: ' + e); }
});

} // namespace

namespace ledge::web {

WebAudio::WebAudio() { ledge_js_audio_listen(); }

void WebAudio::unlocked() {
    if (ready_) return;
    const host::SoundBank bank = host::builtinSoundBank(kRate);
    // play() uses the enum value as the buffer number, so the bank's order must be that of
    // host::Sound.
    for (std::size_t i = 0; i < host::kSoundCount; ++i)
        ledge_js_audio_define(static_cast<int>(i), bank.samples[i].data(), static_cast<int>(bank.samples[i].size()), kRate);
    const host::MusicBank music = host::builtinMusic(kRate);
    for (std::size_t i = 0; i < host::kTuneCount; ++i)
        ledge_js_audio_define(static_cast<int>(host::kSoundCount + i), music.loops[i].data(),
                              static_cast<int>(music.loops[i].size()), kRate);
    ready_ = true;
}

void WebAudio::play(host::Sound sound) {
    if (!ready_ || !enabled_ || gain_ <= 0.0f) return;
    ledge_js_audio_play(static_cast<int>(sound), gain_);
}

void WebAudio::music(host::Tune tune) {
    // tune_ stays -1 until audio is ready, so the call that frame() repeats starts the tune as
    // soon as it can sound.
    if (!ready_ || tune_ == static_cast<int>(tune)) return;
    tune_ = static_cast<int>(tune);
    ledge_js_music_play(static_cast<int>(host::kSoundCount) + tune_, musicGain_);
}

void WebAudio::apply(const host::SoundSettings& settings) {
    enabled_ = settings.sound;
    gain_ = host::volumeGain(settings.volume);
    // Music off is a gain of zero: a loop already started runs on silently and is heard again when
    // switched back.
    musicGain_ = settings.music ? gain_ : 0.0f;
    ledge_js_music_gain(musicGain_);
}

std::string loadStoredProgress() {
    char* text = ledge_js_progress_load();
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

void storeProgress(const std::string& text) { ledge_js_progress_store(text.c_str()); }

} // namespace ledge::web
