#include "platform/zqmemory.h"

#include <QThreadPool>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace zq {

namespace {

// The allocator's own limit on blocks mapped on their own.
constexpr int kMappedBlocks = 65536;
// Freed memory at the top of the heap beyond this goes back to the system at once.
constexpr int kKeptFreed = 256 << 20;
// The blocks the allocator maps on their own, and x86-64's large page.
constexpr size_t kMappedFrom = size_t(32) << 20;
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

// A block from the heap however large (above the threshold a block is mapped on its own and
// unmapped when freed): freed, it stays in the heap whole for the blocks that come next.
char* HeapBlock(size_t bytes)
{
    mallopt(M_MMAP_MAX, 0);
    char* block = static_cast<char*>(std::malloc(bytes));
    mallopt(M_MMAP_MAX, kMappedBlocks);
    return block;
}

void AskLargePages(void* block, size_t bytes)
{
    // The whole large pages inside the block: those nothing has touched yet are faulted in whole
    // when first written.
    const uintptr_t from = (uintptr_t(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (uintptr_t(block) + bytes) & ~(kLargePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace

void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, int(kMappedFrom));
    mallopt(M_TRIM_THRESHOLD, kKeptFreed);
    // Small blocks freed are merged with their neighbours at once, by the thread that frees them,
    // instead of waiting in the allocator's fast lists until the next large block merges them all:
    // a million texts freed aside would otherwise make the window's next large block wait 80 ms.
    mallopt(M_MXFAST, 0);
}

void GiveBackFreedMemory()
{
    malloc_trim(0);
}

void GrowHeap(size_t bytes)
{
    char* block = HeapBlock(bytes + kLargePage);
    if (!block)
        return;
    AskLargePages(block, bytes + kLargePage);
    std::free(block);
}

namespace {

// Puts the first present bytes of a block of the heap in memory, on a few threads.
void PreparePages(char* block, size_t bytes, size_t present)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14
#endif
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t last = (uintptr_t(block) + std::min(bytes, present)) & ~(page - 1);
    // The pages are made present in one call (where the kernel cannot, the writes fault them in),
    // then written once: a virtual machine maps a page for the process only on its first touch.
    // Both cost per page, so the block is shared among a few threads.
    const auto prepare = [page](uintptr_t from, uintptr_t to) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
        for (uintptr_t p = from; p < to; p += page)
            *reinterpret_cast<volatile char*>(p) = 0;
    };
    const size_t pages = last > first ? (last - first) / page : 0;
    const size_t parts = std::min<size_t>(
        {4, std::max(1u, std::thread::hardware_concurrency()), std::max<size_t>(pages / 1024, 1)});
    const auto bound = [&](size_t part) { return first + pages * part / parts * page; };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part)
        helpers.emplace_back(prepare, bound(part), bound(part + 1));
    prepare(bound(0), bound(1));
    for (std::thread& helper : helpers)
        helper.join();
}

// Frees a stretch of the heap whose pages were prepared, leaving it in the heap for the next block.
void FreeRoom(char* block, size_t bytes)
{
    // A stretch larger than the heap keeps would go straight back to the system when freed, its
    // prepared pages with it (ten million rows lay out in half a gigabyte).
    if (bytes >= size_t(kKeptFreed))
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
    std::free(block);
    if (bytes >= size_t(kKeptFreed))
        mallopt(M_TRIM_THRESHOLD, kKeptFreed);
}

} // namespace

void MakeRoom(size_t bytes, size_t present)
{
    char* block = HeapBlock(bytes);
    if (!block)
        return;
    PreparePages(block, bytes, present);
    FreeRoom(block, bytes);
}

void RoomAhead::Make(size_t bytes, size_t present)
{
    Free();
    block_ = HeapBlock(bytes);
    if (!block_)
        return;
    bytes_ = bytes;
    prepared_ = std::async(std::launch::async, [block = block_, bytes, present] { PreparePages(block, bytes, present); });
}

void RoomAhead::Free()
{
    if (!block_)
        return;
    prepared_.wait();
    FreeRoom(std::exchange(block_, nullptr), std::exchange(bytes_, 0));
}

namespace {

// What FreeAside was given and has not freed yet.
struct TAside {
    std::mutex lock;
    std::condition_variable gone;
    int pending = 0;
};

TAside& Aside()
{
    static TAside aside;
    return aside;
}

} // namespace

void ReleaseAside(std::shared_ptr<void> owned)
{
    {
        const std::lock_guard<std::mutex> guard(Aside().lock);
        ++Aside().pending;
    }
    QThreadPool::globalInstance()->start([owned = std::move(owned)]() mutable {
        owned.reset();
        const std::lock_guard<std::mutex> guard(Aside().lock);
        if (--Aside().pending == 0)
            Aside().gone.notify_all();
    });
}

bool FreeingAside()
{
    const std::lock_guard<std::mutex> guard(Aside().lock);
    return Aside().pending > 0;
}

void WaitFreedAside()
{
    std::unique_lock<std::mutex> guard(Aside().lock);
    Aside().gone.wait(guard, [] { return Aside().pending == 0; });
}

} // namespace zq

#if !defined(__SANITIZE_ADDRESS__) && !(defined(__has_feature) && __has_feature(address_sanitizer))
// Every block the program's containers take through new. One of tens of megabytes (a column of
// ten million values) is mapped afresh each time and faulted in page by page, which on a virtual
// machine costs more than filling it: in large pages it takes 512 times fewer faults. The
// sanitizers' allocator keeps its own.
void* operator new(std::size_t bytes)
{
    for (;;) {
        if (void* block = std::malloc(bytes ? bytes : 1)) {
            if (bytes >= zq::kMappedFrom)
                zq::AskLargePages(block, bytes);
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}
#endif
