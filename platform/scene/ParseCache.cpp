/*
 * Gives out one shared parse per file path, reusing the kept one while the file's stamp or text
 * still matches. Loads and background readers alike go through Read, which claims the path in
 * `inFlight`, does the disk work and parsing without the lock, then stores the result and wakes
 * the waiters. ReadAhead fills a queue that its threads drain through that same Read, so a later
 * load can find the parse ready.
 */
#include "platform/scene/ParseCache.h"

#include <optional>

namespace {

// The comparison in Read is strict: a file stamped at second 100 counts as settled from second 103
// on.
constexpr time_t kSettledSeconds = 2;

time_t WallSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}
time_t (*wallClock)() = WallSeconds;

}  // namespace

ParseCache::FileStamp ParseCache::FileStamp::Of(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool ParseCache::FileStamp::operator==(const FileStamp& o) const {
    auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) &&
           same(changed, o.changed);
}

ParseCache& ParseCache::Get() {
    static ParseCache* cache = new ParseCache;
    static struct Stopper {
        ~Stopper() { cache->StopReadingAhead(); }
    } stopper;
    return *cache;
}

void ParseCache::SetWallClock(time_t (*now)()) {
    wallClock = now ? now : WallSeconds;
}

std::shared_ptr<const Json> ParseCache::Read(const std::filesystem::path& file,
                                             ContentReadError& error) {
    thread_local std::string text;  // one buffer per thread for every file it reads
    const std::string& key = file.native();
    std::unique_lock lock(mutex);
    landed.wait(lock, [&] { return !inFlight.contains(key); });
    inFlight.insert(key);
    const auto known = files.find(key);
    // Map nodes stay put when other keys are inserted and no entry is erased, so this pointer
    // outlives the unlock. The claim on `key` keeps other threads from changing the entry
    // meanwhile.
    ParsedFile* entry = known != files.end() ? &known->second : nullptr;
    lock.unlock();
    std::shared_ptr<const Json> result;
    std::optional<ParsedFile> made;
    struct stat info {};
    if (entry && entry->settled && ::stat(file.c_str(), &info) == 0 &&
        FileStamp::Of(info) == entry->stamp) {
        result = entry->json;
    } else if (std::string why; !ContentFile::ReadText(file, text, why, info)) {
        error.message = "cannot read the file: " + why;
    } else {
        const time_t now = wallClock();
        const bool settled = info.st_mtim.tv_sec + kSettledSeconds < now &&
                             info.st_ctim.tv_sec + kSettledSeconds < now;
        // Same text under a new or unsettled stamp, as after a touch: the old parse stays shared
        // and only the stamp is renewed.
        if (entry && entry->text == text) {
            entry->stamp = FileStamp::Of(info);
            entry->settled = settled;
            result = entry->json;
        } else {
            auto parsed = std::make_shared<Json>();
            if (ContentFile::ParseJson(text, *parsed, error)) {
                result = std::move(parsed);
                made = ParsedFile{text, result, FileStamp::Of(info), settled};
            }
        }
    }
    lock.lock();
    // After a failure `made` is empty and an older entry stays; it must match the file again
    // before it is used.
    if (made) files[key] = std::move(*made);
    inFlight.erase(key);
    lock.unlock();
    landed.notify_all();
    return result;
}

void ParseCache::ReadAhead(std::vector<std::filesystem::path> list, int threadCount) {
    if constexpr (!kReadsAhead) return;
    // Called before locking, since it takes the mutex itself and joins readers that need it to
    // finish.
    StopReadingAhead();
    std::lock_guard lock(mutex);
    stopping = false;
    queue = std::move(list);
    nextQueued = 0;
    for (int i = 0; i < threadCount; ++i) readers.emplace_back([this] { ReadQueued(); });
}

void ParseCache::ReadQueued() {
    for (;;) {
        std::filesystem::path file;
        {
            std::lock_guard lock(mutex);
            if (stopping || nextQueued == queue.size()) return;
            file = queue[nextQueued++];
        }
        ContentReadError ignored;  // the load that needs the file reports its problems
        Read(file, ignored);
    }
}

void ParseCache::StopReadingAhead() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    for (std::thread& t : readers) t.join();
    readers.clear();
}
