#pragma once
// Memory for scene objects and components. A scene load makes a few thousand
// of them and the next load ends them all and makes the same again; the
// general allocator keeps only a handful of freed blocks of a size at hand, so
// most of those went through its slow paths. Here a freed block goes on a free
// list of its size (16-byte steps up to 1 KiB) and the next load takes it
// back: the memory lives as long as scenes keep using it. Larger blocks, and
// every block in a sanitiser build (so that a use after free is still caught),
// go to the general allocator.

#include <cstddef>

class ScenePool {
public:
    static void* Allocate(std::size_t size);
    // `size`: the size that was asked of Allocate.
    static void Free(void* block, std::size_t size) noexcept;
};
