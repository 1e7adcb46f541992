#pragma once
// The suite also runs as wasm under Node (velmo-tests-node: emscripten's libc
// on the host's files, one thread). A test that needs what that program has
// not skips there with the reason, and runs everywhere else; a test whose
// first part can run puts the skip just before the part that cannot:
//   VELMO_SKIP_IN_WASM(kWasmNoProcesses);

#include <gtest/gtest.h>

inline constexpr const char* kWasmNoProcesses =
    "starts the game as a child process, and wasm under Node has no popen or fork";
inline constexpr const char* kWasmNoFifos =
    "makes a FIFO, and emscripten's file system under Node makes a plain file instead";
inline constexpr const char* kWasmNoFileSizeLimit =
    "cuts a write short with a file size limit, and emscripten's setrlimit sets none";

#ifdef __EMSCRIPTEN__
#define VELMO_SKIP_IN_WASM(why) GTEST_SKIP() << "not in wasm under Node: " << (why)
#else
#define VELMO_SKIP_IN_WASM(why) static_cast<void>(why)
#endif
