#include "platform/desktop/SdlAudioMixer.h"

SdlAudioMixer::~SdlAudioMixer() {
    // Closing the device waits for a callback that is running; paused first,
    // nothing queued is played out on the way.
    if (device) {
        SDL_PauseAudioDevice(device, 1);
        SDL_CloseAudioDevice(device);
    }
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioMixer::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    subsystem = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioMixer::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts if the device wants something else; we always mix 48 kHz float stereo.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        error = std::string("no audio device: ") + SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioMixer::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<SdlAudioMixer*>(self)->mixer.Render(reinterpret_cast<float*>(stream),
                                                    bytes / static_cast<int>(2 * sizeof(float)));
}
