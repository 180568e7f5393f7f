/*
 * Connects a mixer to the default SDL output: open() starts the audio subsystem, opens a device
 * and unpauses it, and SDL then calls pull() for each block until the destructor closes the
 * device.
 */
#include "engine/audio/sdl/AudioDevice.h"

#include <SDL.h>

#include "engine/audio/AudioMixer.h"

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::open(AudioMixer& mixer, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<AudioDevice> d(new AudioDevice(mixer));
    SDL_AudioSpec want{};
    want.freq = AudioMixer::sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioDevice::pull;
    // The callback keeps this raw pointer, so the object must stay at its heap address until the
    // device is closed.
    want.userdata = d.get();
    SDL_AudioSpec got{};
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (d->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mixer.setOutputOpen(true);
    // SDL opens devices paused; pulling starts here, once the mixer accepts sounds.
    SDL_PauseAudioDevice(d->device_, 0);
    return d;
}

AudioDevice::~AudioDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to return
    mixer_.setOutputOpen(false);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::pull(void* self, unsigned char* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    d->mixer_.mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

} // namespace engine
