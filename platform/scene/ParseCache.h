#pragma once
// Parsed content files, kept between loads: a level restart reads the same large scene and
// prefab files again, and parsing is most of a load. An entry is used only while the file's
// text is the same, so an edited file is read anew. The text is compared unless the file's
// stamp is unchanged and the file had already been left alone for a while when it was read: a
// write after that read would have moved its change time, whatever the clock's granularity
// (the rule git uses against "racily clean" files).
//
// Files can be read ahead on background threads (where the build has threads). One party at a
// time works on a file (it is "in flight"): a load that needs a file being read ahead waits
// for that read, and never for files it does not need.

#include <sys/stat.h>

#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Portability.h"
#include "platform/scene/ContentFile.h"
#include "platform/scene/TypeBuilder.h"

class ParseCache {
public:
    // The one cache, never destroyed: freeing every kept parse at exit is work for nothing.
    // The readers are still stopped before the process ends.
    static ParseCache& Get();
    ~ParseCache() { StopReadingAhead(); }

    // The parse of `file`, kept or made now; null with `error` when it cannot be read or parsed.
    std::shared_ptr<const Json> Read(const std::filesystem::path& file, ContentReadError& error);
    // Whether ReadAhead reads anything: not without threads, where each file is parsed when
    // a load asks for it.
    static constexpr bool kReadsAhead = VELMO_HAS_THREADS;
    // Reads `list` in order on `threadCount` threads (when kReadsAhead).
    void ReadAhead(std::vector<std::filesystem::path> list, int threadCount);
    // Waits for the files being read and reads no more ahead.
    void StopReadingAhead();

    // The clock that tells whether a file had been left alone for a while (null: the real one).
    static void SetWallClock(time_t (*now)());

private:
    // What stat says of a file; any write to it changes the change time.
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{}, changed{};
        static FileStamp Of(const struct stat& info);
        bool operator==(const FileStamp& o) const;
    };
    struct ParsedFile {
        std::string text;
        std::shared_ptr<const Json> json;
        FileStamp stamp;
        bool settled = false;  // left alone for a while before it was read
    };

    void ReadQueued();

    std::mutex mutex;
    std::condition_variable landed;  // a file is no longer in flight
    std::map<std::string, ParsedFile, std::less<>> files;
    std::set<std::string, std::less<>> inFlight;
    std::vector<std::filesystem::path> queue;
    size_t nextQueued = 0;
    bool stopping = false;
    std::vector<std::thread> readers;
};
