/*
 * Mixes the rendered effects of a SoundBank and an optional music loop into a block of samples.
 * play() only assigns an effect to a voice; mix() does the rest, adding each busy voice to the
 * music, moving it on and freeing it at its end.
 */
#include "host/SoundMixer.h"

#include "host/Progress.h"

#include <algorithm>

namespace ledge::host {

// The voice is chosen in three steps: the one already playing this sound, else the first free one,
// else the oldest.
void SoundMixer::play(Sound sound) {
    if (!enabled_ || volume_ <= 0.0f) return;
    const int id = static_cast<int>(sound);
    Voice* chosen = nullptr;
    for (Voice& v : voices_)
        if (v.sound == id) chosen = &v;
    if (!chosen)
        for (Voice& v : voices_)
            if (v.sound < 0) {
                chosen = &v;
                break;
            }
    // age is the value of started_ when the voice began, so the smallest is the oldest.
    if (!chosen)
        chosen = &*std::min_element(voices_.begin(), voices_.end(), [](const Voice& a, const Voice& b) { return a.age < b.age; });
    *chosen = {id, 0, ++started_};
}

void SoundMixer::setEnabled(bool on) {
    enabled_ = on;
    // mix() does not look at enabled_, so effects under way are stopped here.
    if (!on)
        for (Voice& v : voices_) v.sound = -1;
}

void SoundMixer::setMusic(const std::vector<float>* loop) {
    if (loop == music_) return;
    music_ = loop;
    musicPosition_ = 0;
}

void SoundMixer::mix(float* out, std::size_t count) {
    std::fill(out, out + count, 0.0f);
    if (music_ && !music_->empty() && musicEnabled_ && musicVolume_ > 0.0f)
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = (*music_)[musicPosition_] * musicVolume_;
            if (++musicPosition_ == music_->size()) musicPosition_ = 0;
        }
    for (Voice& v : voices_) {
        if (v.sound < 0) continue;
        const std::vector<float>& samples = bank_.samples[static_cast<std::size_t>(v.sound)];
        // Capped so the subtraction cannot wrap. With 1000 samples, position 900 and count 256, n
        // is 100 and the voice is then freed.
        const std::size_t n = std::min(count, samples.size() - std::min(v.position, samples.size()));
        for (std::size_t i = 0; i < n; ++i) out[i] += samples[v.position + i] * volume_;
        v.position += n;
        if (v.position >= samples.size()) v.sound = -1;
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t SoundMixer::playing() const {
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound >= 0; }));
}

// Half of kMaxVolume gives 0.5 * 0.5 = 0.25.
float volumeGain(int volume) {
    const float f = static_cast<float>(std::clamp(volume, 0, SoundSettings::kMaxVolume)) / SoundSettings::kMaxVolume;
    return f * f;
}

} // namespace ledge::host
