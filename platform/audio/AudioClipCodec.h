#pragma once
// Scene-file reader for clip fields: a clip is named by its file in
// content/sounds/ without the extension ("click" for click.json or click.wav);
// null means no clip. A name that has no file, or whose file is broken, is an
// error of the scene that names it. Include in .cpp files only (see TypeBuilder.h).

#include "platform/audio/AudioClip.h"
#include "platform/scene/TypeBuilder.h"

template <>
struct FieldCodec<AudioClipRef> {
    static void Read(const Json& j, AudioClipRef& out, LoadContext& ctx, const std::string& path);
};
