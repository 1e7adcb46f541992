/*
 * Binds each field of a sound entry to the key under which scene data stores it.
 */
#include "services/KQSound.h"

#include "platform/audio/AudioClipCodec.h"
#include "platform/scene/TypeBuilder.h"

void KQSound::Reflect(FieldTable<KQSound>& t) {
    t.Field("clips", &KQSound::clips)
        .Field("type", &KQSound::type)
        .Field("volume", &KQSound::volume)
        .Field("pitch", &KQSound::pitch)
        .Field("caption", &KQSound::caption);
}
