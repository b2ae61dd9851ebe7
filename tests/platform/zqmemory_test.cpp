#include "platform/zqmemory.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

long ResidentKb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

// A large block freed stays with the process for the next one (no pages to fault in again), and
// goes back to the system when asked.
TEST(Memory, FreedMemoryIsKeptForReuseAndGivenBackOnRequest)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator has a policy of its own";
#endif
    zq::KeepFreedMemory();
    constexpr size_t kSize = size_t(24) << 20;
    const size_t freeBefore = mallinfo2().fordblks;
    char* block = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    // Every page touched (a store the compiler cannot drop before the free).
    for (size_t i = 0; i < kSize; i += 4096)
        static_cast<volatile char*>(block)[i] = 1;
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, freeBefore + kSize);

    const long resident = ResidentKb();
    zq::GiveBackFreedMemory();
    EXPECT_LT(ResidentKb(), resident - 16 * 1024);
}
