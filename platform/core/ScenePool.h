#pragma once
// Memory for what scenes make and end by the thousand: scene objects,
// components, their transforms' kept world values, the shared state behind
// weak handles, and the frames of timed routines (a timer that restarts itself
// every second). A scene load makes a few thousand of them and the next load
// ends them all and makes the same again; the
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

// For std::allocate_shared and containers: blocks from the pool.
template <typename T>
struct ScenePoolAllocator {
    using value_type = T;
    ScenePoolAllocator() = default;
    template <typename U>
    ScenePoolAllocator(const ScenePoolAllocator<U>&) {}  // NOLINT: rebinding, as allocators do
    T* allocate(std::size_t n) { return static_cast<T*>(ScenePool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { ScenePool::Free(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const ScenePoolAllocator<U>&) const {
        return true;
    }
};
