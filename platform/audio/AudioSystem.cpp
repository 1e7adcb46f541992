/*
 * Finds sound clips by name and moves the playing voices on once a frame. FindClip answers from
 * the clip map or, on a first request, loads the WAV or JSON file and stores the outcome; LoadAll
 * and the content field reader go through it too, so they share one set of clips and errors.
 * Sources register themselves, and the list holds references that can turn empty. Step, run by the
 * frame hook, drops the empty ones, advances the rest and hands the mixer a fresh list of voices.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioClipCodec.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSynth.h"
#include "platform/audio/AudioWavReader.h"

AudioSystem::AudioSystem(Engine& e) : engine(e) {
    // The hook captures this, so it must not outlive the system; the destructor removes it by the
    // id kept here.
    hook = engine.AddFrameHook(FramePhase::Render, [this] { Step(); });
}

AudioSystem::~AudioSystem() {
    engine.RemoveFrameHook(hook);
}

bool AudioSystem::IsValidClipName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // Plain ASCII ranges keep the answer independent of the locale. Dots and slashes fail, so a
    // name that passes is a single path component once FindClip appends it to the sounds folder.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

std::filesystem::path AudioSystem::SoundsDir() const {
    return engine.ContentDir() / "sounds";
}

void AudioSystem::AddClip(AudioClipRef clip) {
    if (!clip) return;
    // Replaces whatever the map held under that name, a stored failure included, so FindClip then
    // returns this clip without looking at the disk.
    clips[clip->Name()] = Entry{clip, {}};
}

AudioClipRef AudioSystem::FindClip(std::string_view name, std::string* error) {
    auto fail = [&](std::string why) -> AudioClipRef {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // The map is asked before the name is checked, so a clip given to AddClip is found even if its
    // name could not be a file name. An entry without a clip is a remembered failure.
    if (auto it = clips.find(name); it != clips.end()) {
        if (!it->second.clip) return fail(it->second.error);
        return it->second.clip;
    }
    if (!IsValidClipName(name))
        return fail("'" + std::string(name) +
                    "' is not a clip name (letters, digits, '_' and '-', at most 64)");

    const std::string key(name);
    const std::filesystem::path wav = SoundsDir() / (key + ".wav");
    const std::filesystem::path json = SoundsDir() / (key + ".json");
    std::error_code ec;
    const bool hasWav = std::filesystem::is_regular_file(wav, ec);
    const bool hasJson = std::filesystem::is_regular_file(json, ec);
    Entry entry;
    // Neither file takes precedence: with both present the clip fails, rather than one sound
    // silently hiding the other.
    if (hasWav && hasJson) {
        entry.error = "clip '" + key + "' has two files, " + wav.string() + " and " +
                      json.string() + "; keep one";
    } else if (!hasWav && !hasJson) {
        entry.error =
            "no clip '" + key + "' (expected " + json.string() + " or " + wav.string() + ")";
    } else {
        LoadContext ctx(hasWav ? wav.string() : json.string());
        entry.clip = hasWav ? AudioWavReader::ReadFile(wav, key, ctx)
                            : AudioSynth::ReadFile(json, key, ctx, renderOnFirstUse);
        // One reported error is enough to discard the clip, even if the reader returned one. Only
        // the first error is kept in the message.
        if (ctx.HasErrors()) {
            entry.clip.reset();
            entry.error = "clip '" + key + "' cannot be loaded: " + ctx.Errors().front().ToString();
        }
    }
    // Failures are kept too, so each later use reports the same problem without a re-read.
    auto& kept = clips[key] = std::move(entry);
    if (!kept.clip) return fail(kept.error);
    return kept.clip;
}

bool AudioSystem::LoadAll(std::vector<ContentError>& errors) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(SoundsDir(), ec))
        if (e.path().extension() == ".json" || e.path().extension() == ".wav")
            files.push_back(e.path());
    if (ec) {
        errors.push_back(
            {SoundsDir().string(), "", "cannot read the sounds folder: " + ec.message()});
        return false;
    }
    // Directory order is unspecified; sorting makes the errors come out in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    // The caller's list may already hold errors, so success means that this call added none.
    const size_t before = errors.size();
    for (const auto& f : files) {
        const std::string name = f.stem().string();
        if (!IsValidClipName(name)) {
            errors.push_back({f.string(), "",
                              "the file name is not a clip name (letters, digits, '_' and '-')"});
            continue;
        }
        std::string why;
        // Names already in the map are not read again, but a stored failure is reported again. If
        // a.json and a.wav both exist, the same clash is listed once for each file.
        if (!FindClip(name, &why)) errors.push_back({f.string(), "", why});
    }
    return errors.size() == before;
}

void AudioSystem::Register(AudioSource& source) {
    // Clears out dead references first; registering the same source twice then leaves one entry,
    // so Step does not advance it twice in a frame.
    std::erase_if(sources, [](const Ref<AudioSource>& r) { return !r; });
    if (std::find(sources.begin(), sources.end(), &source) == sources.end())
        sources.emplace_back(&source);
}

std::vector<AudioSource*> AudioSystem::Sources() const {
    std::vector<AudioSource*> out;
    for (const Ref<AudioSource>& r : sources)
        if (AudioSource* s = r.Get(); s && !s->IsDestroyRequested()) out.push_back(s);
    return out;
}

std::vector<AudioVoice> AudioSystem::Voices() const {
    std::vector<AudioVoice> out;
    for (const Ref<AudioSource>& r : sources) {
        const AudioSource* s = r.Get();
        if (!s) continue;
        // Volume, pitch and loop are read from the source at each call, so a change reaches voices
        // already playing. With volume 0.5 and scale 0.5 the gain is 0.25. One-shots share the
        // pitch but never loop.
        if (const auto& m = s->MainVoice())
            out.push_back(
                {m->id, m->clip, s->Volume() * m->scale, s->Pitch(), s->Loop(), m->position});
        for (const AudioSource::Voice& v : s->OneShots())
            out.push_back({v.id, v.clip, s->Volume() * v.scale, s->Pitch(), false, v.position});
    }
    return out;
}

void AudioSystem::Record(const AudioSource& source, const AudioClip& clip, float gain,
                         bool oneShot) {
    // Dropping the oldest record before adding keeps the history at kHistoryLimit or below.
    if (history.size() >= kHistoryLimit) history.pop_front();
    history.push_back({source.Owner().Path(), clip.Name(), gain, source.Pitch(), oneShot,
                       !oneShot && source.Loop(), engine.Time().frameCount});
}

void AudioSystem::Step() {
    std::erase_if(sources, [](const Ref<AudioSource>& r) { return !r; });
    if (!paused) {
        // The unscaled delta keeps sound at its normal speed when the game's time scale changes.
        const double dt = engine.Time().unscaledDeltaTime;
        const uint64_t frame = engine.Time().frameCount;
        for (const Ref<AudioSource>& r : sources)
            if (AudioSource* s = r.Get()) s->Advance(dt, frame);
    }
    // Runs after the advance, so the positions are this frame's, and also while paused, so the
    // mixer learns of the pause and of voices that have gone.
    if (mixer) mixer->Mix(Voices(), paused);
}

void FieldCodec<AudioClipRef>::Read(const Json& j, AudioClipRef& out, LoadContext& ctx,
                                    const std::string& path) {
    // Cleared first, so a field that fails to load ends up empty instead of keeping its former
    // clip. A JSON null is a valid way to say "no clip" and reports nothing.
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.Error(path, "expected a clip name, got " + DescribeJson(j));
    std::string why;
    out = AudioSystem::Get().FindClip(j.get<std::string>(), &why);
    if (!out) ctx.Error(path, why);
}
