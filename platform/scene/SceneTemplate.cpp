#include "platform/scene/SceneTemplate.h"

#include "platform/scene/ParseCache.h"

TemplateCache& TemplateCache::Get() {
    static TemplateCache* cache = new TemplateCache;  // never destroyed, as the parses
    return *cache;
}

std::shared_ptr<const SceneTemplate> TemplateCache::Find(const std::filesystem::path& contentDir,
                                                         const std::filesystem::path& file,
                                                         const std::shared_ptr<const Json>& scene) {
    std::shared_ptr<const SceneTemplate> t;
    {
        std::lock_guard lock(mutex);
        const auto it = templates.find(file.native());
        if (it == templates.end()) return nullptr;
        t = it->second;
    }
    bool current = t->scene == scene && t->contentDir == contentDir;
    for (size_t i = 0; current && i < t->prefabs.size(); ++i) {
        ContentReadError ignored;  // a walk of the file reports it
        current = ParseCache::Get().Read(t->prefabs[i].first, ignored) == t->prefabs[i].second;
    }
    if (current) return t;
    // Gone before the walk that replaces it, with the old parses it held: the walk then builds
    // in the memory they free.
    Keep(file, nullptr);
    return nullptr;
}

void TemplateCache::Keep(const std::filesystem::path& file,
                         std::shared_ptr<const SceneTemplate> t) {
    std::lock_guard lock(mutex);
    if (t)
        templates[file.native()] = std::move(t);
    else
        templates.erase(file.native());
}
