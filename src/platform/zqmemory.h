#pragma once
// How the process keeps the memory it frees. A large list read again, a page refilled, a table
// unloaded: each frees and takes tens of megabytes. Memory the allocator hands back to the system
// must be faulted in page by page when it is taken again, which costs more than the work itself
// on some machines; so freed memory is kept for reuse while the user works, and given back once
// the program has been left alone for a while. The unit also replaces operator new, so that a
// block of tens of megabytes taken through it is asked for in large pages.

#include <cstddef>
#include <future>
#include <memory>
#include <type_traits>

namespace zq {

// Blocks under 32 MiB come from the heap and up to 256 MiB of freed memory stays there for reuse;
// small blocks freed are merged at once. Called once, before the windows start.
void KeepFreedMemory();

// Hands the freed memory the process holds back to the system.
void GiveBackFreedMemory();

// Grows the heap by at least bytes for the blocks that come next, in large pages where the system
// gives them on request (x86-64's 2 MiB): a start that fills some megabytes with small blocks then
// faults in a few large pages instead of thousands of small ones, each of which costs tens of
// microseconds on a virtual machine. Called after KeepFreedMemory, which keeps the stretch.
void GrowHeap(size_t bytes);

// Leaves a free stretch of at least bytes in the heap for this thread's next large block, its first
// present bytes already in memory. On a virtual machine the first touch of a page costs tens of
// microseconds, so a block of tens of megabytes filled at once (a view laying out a million rows)
// spends most of its time there; here the pages are prepared side by side on a few threads.
void MakeRoom(size_t bytes, size_t present);

// Room for a large block that this thread takes later, as MakeRoom leaves, but made while the thread
// goes on: the stretch is taken from the heap at once and its pages are prepared on other threads.
// Free, just before the block is taken, waits for them if need be and leaves the stretch free for
// it. One stretch at a time; a stretch not freed goes with the room.
class RoomAhead {
public:
    RoomAhead() = default;
    RoomAhead(const RoomAhead&) = delete;
    RoomAhead& operator=(const RoomAhead&) = delete;
    ~RoomAhead() { Free(); }

    void Make(size_t bytes, size_t present); // frees the stretch made before
    size_t Size() const { return bytes_; }   // of the stretch held; 0 for none
    void Free();

private:
    char* block_ = nullptr;
    size_t bytes_ = 0;
    std::future<void> prepared_;
};

// Lets the last reference to owned go on a thread of the pool.
void ReleaseAside(std::shared_ptr<void> owned);

// Lets value go on a thread of the pool: a million rows' texts and blocks take longer to free than
// a turn of the event loop may, and nothing waits for them.
template <typename T>
void FreeAside(T&& value)
{
    ReleaseAside(std::make_shared<std::decay_t<T>>(std::forward<T>(value)));
}

// Something given to FreeAside has not gone yet.
bool FreeingAside();
// Waits until all that FreeAside was given has gone: a thread about to take as much memory again
// (a list read again) then reuses it, neither faulting in fresh pages nor holding both at once.
void WaitFreedAside();

} // namespace zq
