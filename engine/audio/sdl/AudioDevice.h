#pragma once
// The sound card through SDL: pulls mono samples from a mixer on SDL's audio thread while it
// is open. Open it only where a player listens (the window); headless runs never do.
#include <memory>
#include <string>

namespace engine {

class AudioMixer;

class AudioDevice {
public:
    // Null, with `error` saying why, when there is no audio device; the game then stays silent.
    static std::unique_ptr<AudioDevice> open(AudioMixer& mixer, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    explicit AudioDevice(AudioMixer& mixer) : mixer_(mixer) {}
    static void pull(void* self, unsigned char* stream, int bytes);

    AudioMixer& mixer_;
    unsigned device_ = 0;  // SDL_AudioDeviceID
};

} // namespace engine
