#pragma once
// The preference file's folder kept in the browser's IndexedDB (IDBFS). The
// store writes its file as on the desktop (temp file, rename) into memory;
// each write, and the page going hidden, copies the folder out to IndexedDB.
// Copies are asynchronous: a write while one runs is copied after it.
// Storage that is blocked, full or silent (a private window, a quota, a
// database another tab holds) leaves the game playing on memory alone, and
// the player is told once.

#include <string>

#include "platform/core/PreferenceStore.h"

class WebStorage {
public:
    static constexpr const char* kFolder = "/velmo";
    // How long the stored files may take to come in before the game starts without them.
    static constexpr int kWaitMs = 5000;

    // Mounts the folder and starts copying the stored files in.
    static void Mount();
    // True once the stored files are in (or it is known there are none to have).
    static bool Ready();
    // Copies the folder out (coalesced with a copy already under way).
    static void SyncOut();
    // False when IndexedDB refused: nothing will outlive the page.
    static bool Persistent();
    // Opens `prefs` on the folder's file. A damaged file that the store sets aside is told
    // on the page with a link to download the kept copy, which would otherwise sit in
    // IndexedDB where no player can reach it.
    static void OpenStore(PreferenceStore& prefs, PreferenceStore::LogFn log);
};
