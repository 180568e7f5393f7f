#pragma once
// Mixes named sounds and one looping track into a mono output. The game asks for sounds by
// name from its frame thread; an output device pulls mixed samples from its own thread.
// While no output is open, play() is only counted: headless runs stay silent and need no
// device, and a sound never waits for a listener.
//
// A sound plays at most `maxVoices` times at once, and a start within `minGap` seconds of
// the same sound's last start is dropped, so a battle's hundred blows stay a clatter.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int maxVoices = 3;
    static constexpr float minGap = 0.06f;

    static AudioMixer& global();

    void addSound(const std::string& name, std::vector<float> samples);
    bool hasSound(std::string_view name) const;

    // volume 0..1.
    void play(std::string_view name, float volume = 1.0f);
    // One looping sound (music) under everything; another call replaces it.
    void playLoop(std::string_view name, float volume);
    void stopLoop();

    void setMuted(bool muted);
    bool muted() const;

    // Set by the output device while it is open.
    void setOutputOpen(bool open);
    bool outputOpen() const;

    // Writes `frames` mixed samples (silence when muted or idle), each in -1..1.
    void mix(float* out, int frames);

    // How many times `name` was asked for since the last reset (played or not).
    int requests(std::string_view name) const;
    // Everything forgotten but whether an output is open: sounds, voices, the loop, counts.
    void reset();

private:
    struct Sound {
        std::shared_ptr<const std::vector<float>> samples;
        int64_t lastStart = INT64_MIN / 2;  // mixer clock of the last start
        int requests = 0;
    };
    struct Voice {
        std::shared_ptr<const std::vector<float>> samples;
        std::string name;
        size_t at = 0;
        float volume = 1.0f;
    };

    mutable std::mutex mutex_;
    std::map<std::string, Sound, std::less<>> sounds_;
    std::vector<Voice> voices_;
    Voice loop_;
    bool looping_ = false;
    bool muted_ = false;
    bool outputOpen_ = false;
    int64_t clock_ = 0;  // samples mixed so far
};

} // namespace engine
