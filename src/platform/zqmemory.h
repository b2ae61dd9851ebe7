#pragma once
// How the process keeps the memory it frees. A large list read again, a page refilled, a table
// unloaded: each frees and takes tens of megabytes. Memory the allocator hands back to the system
// must be faulted in page by page when it is taken again, which costs more than the work itself
// on some machines; so freed memory is kept for reuse while the user works, and given back once
// the program has been left alone for a while.

namespace zq {

// Blocks under 32 MiB come from the heap and up to 256 MiB of freed memory stays there for reuse.
// Called once, before the windows start.
void KeepFreedMemory();

// Hands the freed memory the process holds back to the system.
void GiveBackFreedMemory();

} // namespace zq
