/*
 * Sounds are kept by name as shared sample buffers; play() turns a request into a voice with its
 * own read position, and mix() sums the voices and the loop into a block and advances the clock by
 * which play() measures its gaps. One mutex guards all this state, since requests and mixing come
 * from different threads.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

namespace engine {

AudioMixer& AudioMixer::global() {
    static AudioMixer mixer;
    return mixer;
}

void AudioMixer::addSound(const std::string& name, std::vector<float> samples) {
    std::lock_guard lock(mutex_);
    // A replaced buffer stays alive while a voice or the loop still shares it, and the sound's
    // request count and last start are kept.
    sounds_[name].samples = std::make_shared<const std::vector<float>>(std::move(samples));
}

bool AudioMixer::hasSound(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = sounds_.find(name);
    return it != sounds_.end() && it->second.samples;
}

void AudioMixer::play(std::string_view name, float volume) {
    std::lock_guard lock(mutex_);
    auto it = sounds_.find(name);
    // An unknown name gets an entry without samples so that its requests are counted; hasSound()
    // therefore checks the samples too.
    if (it == sounds_.end()) it = sounds_.emplace(std::string(name), Sound{}).first;
    Sound& s = it->second;
    ++s.requests;
    if (!outputOpen_ || muted_ || !s.samples || s.samples->empty()) return;
    // The clock moves only in mix(), so two starts between two blocks have the same time and the
    // second is dropped; the gap is about 0.06 * 44100 = 2646 samples.
    if (clock_ - s.lastStart < int64_t(minGap * float(sampleRate))) return;
    const auto same = std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.name == name; });
    if (same >= maxVoices) return;
    s.lastStart = clock_;
    voices_.push_back({s.samples, std::string(name), 0, std::clamp(volume, 0.0f, 1.0f)});
}

void AudioMixer::playLoop(std::string_view name, float volume) {
    std::lock_guard lock(mutex_);
    auto it = sounds_.find(name);
    if (it == sounds_.end() || !it->second.samples || it->second.samples->empty()) return;
    loop_ = {it->second.samples, std::string(name), 0, std::clamp(volume, 0.0f, 1.0f)};
    looping_ = true;
}

void AudioMixer::stopLoop() {
    std::lock_guard lock(mutex_);
    looping_ = false;
    loop_ = {};
}

void AudioMixer::setMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
    if (muted) voices_.clear();
}

bool AudioMixer::muted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

void AudioMixer::setOutputOpen(bool open) {
    std::lock_guard lock(mutex_);
    outputOpen_ = open;
    if (!open) voices_.clear();
}

bool AudioMixer::outputOpen() const {
    std::lock_guard lock(mutex_);
    return outputOpen_;
}

void AudioMixer::mix(float* out, int frames) {
    std::lock_guard lock(mutex_);
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.0f);
    clock_ += frames;
    // Muted blocks still move the clock but leave the loop where it was, so it resumes from there.
    if (muted_) return;
    for (Voice& v : voices_) {
        const std::vector<float>& s = *v.samples;
        for (int i = 0; i < frames && v.at < s.size(); ++i) out[i] += s[v.at++] * v.volume;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.at >= v.samples->size(); });
    if (looping_ && loop_.samples) {
        const std::vector<float>& s = *loop_.samples;
        for (int i = 0; i < frames; ++i) {
            out[i] += s[loop_.at] * loop_.volume;
            // playLoop() refuses empty samples, so index 0 is valid after the wrap.
            if (++loop_.at >= s.size()) loop_.at = 0;
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int AudioMixer::requests(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = sounds_.find(name);
    return it == sounds_.end() ? 0 : it->second.requests;
}

void AudioMixer::reset() {
    std::lock_guard lock(mutex_);
    sounds_.clear();
    voices_.clear();
    loop_ = {};
    looping_ = false;
    muted_ = false;
    clock_ = 0;
}

} // namespace engine
