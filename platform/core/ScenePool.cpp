#include "platform/core/ScenePool.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Slabs are only ever added; they stay reachable from here until the process ends.
struct Slabs {
    std::mutex mutex;
    std::vector<void*> all;
    void* Make() {
        void* slab = ::operator new(kSlabBytes);
        std::lock_guard lock(mutex);
        all.push_back(slab);
        return slab;
    }
};
Slabs& SlabList() {
    static Slabs* slabs = new Slabs;  // never destroyed: objects may go after static teardown
    return *slabs;
}

// Free lists per thread, so that no lock is taken per block; a block freed on
// another thread than the one it came from simply joins that thread's lists.
struct Lists {
    std::array<FreeBlock*, kLargest / kGrain + 1> free{};
    char* carve = nullptr;  // the unused end of this thread's newest slab
    std::size_t carveLeft = 0;
};
thread_local Lists lists;

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain;
}

}  // namespace

void* ScenePool::Allocate(std::size_t size) {
    if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = lists.free[c]) {
        lists.free[c] = b->next;
        return b;
    }
    const std::size_t bytes = c * kGrain;
    if (lists.carveLeft < bytes) {
        // The rest of the old slab goes on the lists rather than being lost.
        while (lists.carveLeft >= kGrain) {
            const std::size_t piece = std::min(lists.carveLeft / kGrain, kLargest / kGrain);
            auto* b = reinterpret_cast<FreeBlock*>(lists.carve);
            b->next = lists.free[piece];
            lists.free[piece] = b;
            lists.carve += piece * kGrain;
            lists.carveLeft -= piece * kGrain;
        }
        lists.carve = static_cast<char*>(SlabList().Make());
        lists.carveLeft = kSlabBytes;
    }
    void* block = lists.carve;
    lists.carve += bytes;
    lists.carveLeft -= bytes;
    return block;
}

void ScenePool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kPooled || size > kLargest || size == 0) return ::operator delete(block);
    const std::size_t c = ClassOf(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.free[c];
    lists.free[c] = b;
}
