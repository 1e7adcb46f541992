#include "platform/web/WebStorage.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <set>

namespace {
// JavaScript inside: not for clang-format.
// clang-format off
// The state lives on the page's Module object so that the asynchronous
// callbacks of IndexedDB can reach it. The stored files come in through IDBFS;
// they go out through a transaction of our own (below).
EM_JS(void, MountStore, (const char* folder, int waitMs), {
    var dir = UTF8ToString(folder);
    Module.velmoStore = {dir : dir, ready : false, persistent : true, busy : false, again : false};
    var store = Module.velmoStore;
    var refuse = function(why) {
        if (store.ready) return;
        store.persistent = false;
        store.ready = true;
        console.warn("velmo: progress will not be kept after this page closes (" + why + ")");
        if (Module.velmoNotice)
            Module.velmoNotice(
                "Progress will not be kept: this browser does not let the game store it.");
    };
    try {
        FS.mkdir(dir);
        FS.mount(IDBFS, {}, dir);
    } catch (e) {
        refuse(e);
        return;
    }
    // A database that never answers (held by another tab, or an error this
    // emscripten's IDBFS drops) must not keep the game from starting; what it
    // holds is then left as it is.
    var late = setTimeout(function() { refuse("the stored progress did not come in"); }, waitMs);
    FS.syncfs(
        true, function(err) {
            clearTimeout(late);
            if (err) {
                refuse(err);
                return;
            }
            store.ready = true;
        });
});

EM_JS(int, StoreReady, (), { return Module.velmoStore && Module.velmoStore.ready ? 1 : 0; });
EM_JS(int, StorePersistent, (),
      { return Module.velmoStore && Module.velmoStore.persistent ? 1 : 0; });

// Copies the folder's files out in one transaction, as records IDBFS reads
// back at the next start (path -> timestamp, mode, contents), and removes the
// records of files that went. Not FS.syncfs: this emscripten's IDBFS never
// calls back when the browser aborts the write (storage full), so the player
// would never hear that progress is lost. Every end of the transaction is
// handled here: complete, error, abort. The folder is flat.
EM_JS(void, SyncStoreOut, (), {
    var store = Module.velmoStore;
    if (!store || !store.persistent) return;
    if (store.busy) {
        store.again = true;
        return;
    }
    var failed = function(why) {
        store.busy = false;
        store.persistent = false;
        console.warn("velmo: progress could not be stored (" + why + ")");
        if (Module.velmoNotice)
            Module.velmoNotice(
                "Progress will not be kept: the browser's storage is full or blocked.");
    };
    var run = function() {
        store.busy = true;
        store.again = false;
        var began = performance.now();
        IDBFS.getDB(store.dir, function(err, db) {
            if (err || !db) {
                failed(err || "the database could not be opened");
                return;
            }
            var ended = false;
            var end = function(why) {
                if (ended) return;
                ended = true;
                if (why) {
                    failed(why);
                    return;
                }
                store.busy = false;
                store.lastSyncMs = performance.now() - began;
                store.syncs = (store.syncs || 0) + 1;
                if (store.again) run();
            };
            try {
                var transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
                transaction.oncomplete = function() { end(null); };
                transaction.onerror = function() { end(transaction.error || "a write failed"); };
                transaction.onabort = function() { end(transaction.error || "the write was aborted"); };
                var records = transaction.objectStore(IDBFS.DB_STORE_NAME);
                var kept = {};
                FS.readdir(store.dir).forEach(function(name) {
                    if (name === "." || name === "..") return;
                    var path = store.dir + "/" + name;
                    var stat = FS.stat(path);
                    if (!FS.isFile(stat.mode)) return;
                    kept[path] = true;
                    records.put({timestamp : stat.mtime, mode : stat.mode, contents : FS.readFile(path)},
                                path);
                });
                records.getAllKeys().onsuccess = function(e) {
                    e.target.result.forEach(function(key) {
                        if (!kept[key]) records.delete(key);
                    });
                };
            } catch (e) {
                end(e);
            }
        });
    };
    run();
});
// The page offers the kept copy as a download: a file of the page's memory. No path:
// the damaged file could not be set aside and stays as it was.
EM_JS(void, OfferSetAside, (const char* path, const char* name), {
    var file = UTF8ToString(path);
    var url = null;
    if (file) try {
        url = URL.createObjectURL(new Blob([FS.readFile(file)], {type : "application/json"}));
    } catch (e) {
        console.warn("velmo: the damaged save cannot be offered for download (" + e + ")");
    }
    if (Module.velmoSetAside) Module.velmoSetAside(UTF8ToString(name), url);
});
// clang-format on

// The names of the copies the store has set aside beside `file` (NAME.corrupt-STAMP.json).
std::set<std::string> KeptCopies(const std::filesystem::path& file) {
    std::set<std::string> names;
    const std::string prefix = file.stem().string() + ".corrupt-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
}
}  // namespace

void WebStorage::Mount() {
    MountStore(kFolder, kWaitMs);
}

bool WebStorage::Ready() {
    return StoreReady() != 0;
}

void WebStorage::SyncOut() {
    SyncStoreOut();
}

bool WebStorage::Persistent() {
    return StorePersistent() != 0;
}

void WebStorage::OpenStore(PreferenceStore& prefs, PreferenceStore::LogFn log) {
    const std::filesystem::path file = std::filesystem::path(kFolder) / "prefs.json";
    const std::set<std::string> before = KeptCopies(file);
    if (prefs.Open(file, std::move(log))) return;
    for (const std::string& name : KeptCopies(file))
        if (!before.count(name)) {
            OfferSetAside((file.parent_path() / name).c_str(), name.c_str());
            SyncOut();  // the stored copy too, should the page close before the first save
            return;
        }
    // Left where it is, unreadable: this visit plays on memory alone.
    OfferSetAside("", "");
}
