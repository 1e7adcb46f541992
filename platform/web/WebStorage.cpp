#include "platform/web/WebStorage.h"

#include <emscripten/emscripten.h>

namespace {
// JavaScript inside: not for clang-format.
// clang-format off
// The state lives on the page's Module object so that the asynchronous
// callbacks of IDBFS can reach it.
EM_JS(void, MountStore, (const char* folder), {
    var dir = UTF8ToString(folder);
    Module.velmoStore = {ready : false, persistent : true, busy : false, again : false};
    var store = Module.velmoStore;
    var refuse = function(why) {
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
    FS.syncfs(
        true, function(err) {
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

EM_JS(void, SyncStoreOut, (), {
    var store = Module.velmoStore;
    if (!store || !store.persistent) return;
    if (store.busy) {
        store.again = true;
        return;
    }
    var run = function() {
        store.busy = true;
        store.again = false;
        var began = performance.now();
        FS.syncfs(
            false, function(err) {
                store.busy = false;
                store.lastSyncMs = performance.now() - began;
                store.syncs = (store.syncs || 0) + 1;
                if (err) {
                    store.persistent = false;
                    console.warn("velmo: progress could not be stored (" + err + ")");
                    if (Module.velmoNotice)
                        Module.velmoNotice(
                            "Progress will not be kept: the browser's storage is full or blocked.");
                    return;
                }
                if (store.again) run();
            });
    };
    run();
});
// clang-format on
}  // namespace

void WebStorage::Mount() {
    MountStore(kFolder);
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
