#pragma once
// What the toolchains we build with can and cannot do, named as capabilities so that the
// engine asks "are there threads?" instead of "is this the browser?". The one place that
// knows which toolchain is which; each is 1 or 0, for #if.
//
//   VELMO_HAS_THREADS           std::thread can start a thread (a wasm build without
//                               pthreads cannot).
//   VELMO_HAS_FLOAT_CHARCONV    std::to_chars / std::from_chars take float (the browser
//                               build's C++ library has them for integers only).
//   VELMO_HAS_RENAME_NOREPLACE  renameat2(RENAME_NOREPLACE) and hard links exist, so a file
//                               can be moved without replacing one of that name even against
//                               another writer. Without them the check-then-rename is safe only
//                               because the file system has a single writer (the page).

#if defined(__EMSCRIPTEN__)
#define VELMO_HAS_FLOAT_CHARCONV 0
#define VELMO_HAS_RENAME_NOREPLACE 0
#if defined(__EMSCRIPTEN_PTHREADS__)
#define VELMO_HAS_THREADS 1
#else
#define VELMO_HAS_THREADS 0
#endif
#else
#define VELMO_HAS_FLOAT_CHARCONV 1
#define VELMO_HAS_RENAME_NOREPLACE 1
#define VELMO_HAS_THREADS 1
#endif
