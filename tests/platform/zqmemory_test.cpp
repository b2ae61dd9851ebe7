#include "platform/zqmemory.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// The sanitizer's allocator stands in for the C library's: GCC says so with a macro, clang
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZQ_ASAN 1
#elif defined(__has_feature)
#define ZQ_ASAN __has_feature(address_sanitizer)
#else
#define ZQ_ASAN 0
#endif

namespace {

long ResidentKb()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Every page of block written (stores the compiler cannot drop).
void Touch(char* block, size_t size)
{
    for (size_t i = 0; i < size; i += 4096)
        static_cast<volatile char*>(block)[i] = 1;
}

// A large block freed stays with the process for the next one (no pages to fault in again), and
// goes back to the system when asked.
TEST(Memory, FreedMemoryIsKeptForReuseAndGivenBackOnRequest)
{
#if ZQ_ASAN
    GTEST_SKIP() << "the sanitizer's allocator has a policy of its own";
#endif
    zq::KeepFreedMemory();
    constexpr size_t kSize = size_t(24) << 20;
    const size_t freeBefore = mallinfo2().fordblks;
    char* block = static_cast<char*>(std::malloc(kSize));
    ASSERT_NE(block, nullptr);
    Touch(block, kSize);
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, freeBefore + kSize);

    const long resident = ResidentKb();
    zq::GiveBackFreedMemory();
    EXPECT_LT(ResidentKb(), resident - 16 * 1024);
}

// Small blocks freed (a million texts let go on another thread) are merged at once, leaving none
// in the allocator's fast lists for the window's next large block to merge.
TEST(Memory, SmallBlocksFreedAreMergedAtOnce)
{
#if ZQ_ASAN
    GTEST_SKIP() << "the sanitizer's allocator has a policy of its own";
#endif
    zq::KeepFreedMemory();
    std::vector<void*> blocks(10000);
    for (void*& block : blocks)
        block = std::malloc(48);
    for (void* block : blocks)
        std::free(block);
    EXPECT_EQ(mallinfo2().smblks, 0u);
}

// Room made for a block leaves its pages present: filling it faults in next to nothing, where the
// same block on fresh memory faults in every page. Also for a block larger than the free memory
// the heap keeps (ten million rows laid out), whose room must not go back to the system at once.
// Room made ahead is taken from the heap at once and prepared on other threads, and is there for
// the block once freed; made again, it lets the first stretch go.
TEST(Memory, RoomMadeForABlockIsAlreadyInMemory)
{
#if ZQ_ASAN
    GTEST_SKIP() << "the sanitizer's allocator has a policy of its own";
#endif
    zq::KeepFreedMemory();
    zq::GiveBackFreedMemory();
    const auto faultsFilling = [&](size_t size) {
        char* block = static_cast<char*>(std::malloc(size));
        const long before = MinorFaults();
        Touch(block, size);
        const long faults = MinorFaults() - before;
        std::free(block);
        zq::GiveBackFreedMemory();
        return faults;
    };
    constexpr size_t kSize = size_t(24) << 20, kRoom = size_t(40) << 20, kLarge = size_t(300) << 20;
    if (faultsFilling(kSize) < long(kSize / 4096 / 2))
        GTEST_SKIP() << "the system maps fresh memory in huge pages: there is nothing to prepare";

    const std::tuple<const char*, size_t, std::function<void()>> ways[] = {
        {"at once", kSize, [&] { zq::MakeRoom(kRoom, kSize); }},
        {"at once, beyond what the heap keeps", kLarge, [&] { zq::MakeRoom(kLarge + kRoom, kLarge); }},
        {"ahead", kSize,
         [&] {
             zq::RoomAhead room;
             EXPECT_EQ(room.Size(), 0u);
             room.Make(size_t(8) << 20, size_t(8) << 20);
             room.Make(kRoom, kSize);
             EXPECT_EQ(room.Size(), kRoom);
             room.Free();
             EXPECT_EQ(room.Size(), 0u);
         }},
    };
    for (const auto& [name, size, makeRoom] : ways) {
        SCOPED_TRACE(name);
        makeRoom();
        EXPECT_LT(faultsFilling(size), 64);
    }
}

// Whether the system may give large pages where address lies.
bool LargePagesAllowedAt(uintptr_t address)
{
    bool inside = false, eligible = false;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2)
            inside = address >= from && address < to;
        else if (inside && line.rfind("THPeligible:", 0) == 0)
            eligible = line.find('1') != std::string::npos;
    }
    return eligible;
}

// The system's large-page mode: "always", "madvise" (where asked for) or "never".
std::string LargePageMode()
{
    std::string modes;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), modes);
    const size_t from = modes.find('['), to = modes.find(']');
    return from < to && to != std::string::npos ? modes.substr(from + 1, to - from - 1) : "never";
}

// Grows the heap as the start does and tells whether the next block of that size was cut from
// the grown stretch, its middle in a whole large page: 0 if so.
int GrowHeapAndCutABlock()
{
    zq::KeepFreedMemory();
    constexpr size_t kSize = size_t(8) << 20;
    zq::GrowHeap(kSize);
    if (mallinfo2().fordblks < kSize)
        return 2;
    return LargePagesAllowedAt(uintptr_t(std::malloc(kSize)) + kSize / 2) ? 0 : 1;
}

// The heap grown for the start stays in the heap for the next blocks, and the blocks cut from it
// lie where the system may give large pages. In a process of its own, whose heap holds no free
// stretch left by other tests that a block could be cut from instead: this program started again
// for this test alone. (A death test would have GoogleTest keep the child's output in /tmp, outside
// the test's folder.)
TEST(Memory, GrownHeapIsKeptForTheNextBlocksInLargePages)
{
#if ZQ_ASAN
    GTEST_SKIP() << "the sanitizer's allocator has a policy of its own";
#endif
    if (qEnvironmentVariableIsSet("ZQ_GROW_HEAP_CHILD"))
        std::_Exit(GrowHeapAndCutABlock());
    if (LargePageMode() == "never")
        GTEST_SKIP() << "the system gives no large pages";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZQ_GROW_HEAP_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    ASSERT_TRUE(child.waitForFinished(-1)) << child.errorString().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // 2: the grown heap was not kept; 1: the block lies where no large page may be given.
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

// A block of tens of megabytes taken through new (a column of millions of values) lies where the
// system may give large pages.
TEST(Memory, LargeBlocksFromNewAskForLargePages)
{
#if ZQ_ASAN
    GTEST_SKIP() << "the sanitizer's allocator has a policy of its own";
#endif
    if (LargePageMode() != "madvise")
        GTEST_SKIP() << "large pages are not given on request here";
    constexpr size_t kLarge = size_t(64) << 20;
    const std::unique_ptr<char[]> large(new char[kLarge]);
    EXPECT_TRUE(LargePagesAllowedAt(uintptr_t(large.get()) + kLarge / 2));
    const std::vector<int64_t> column(size_t(8) << 20);
    EXPECT_TRUE(LargePagesAllowedAt(uintptr_t(column.data()) + column.size() * sizeof(int64_t) / 2));
}

// What is freed aside goes on another thread, and a wait for it ends once it has gone.
TEST(Memory, FreedAsideGoesOnAnotherThreadAndCanBeWaitedFor)
{
    struct Slow {
        std::atomic<bool>* gone;
        std::thread::id* on;
        ~Slow()
        {
            if (!gone)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            *on = std::this_thread::get_id();
            *gone = true;
        }
        Slow(std::atomic<bool>* g, std::thread::id* o) : gone(g), on(o) {}
        Slow(Slow&& other) noexcept : gone(std::exchange(other.gone, nullptr)), on(other.on) {}
    };
    std::atomic<bool> gone = false;
    std::thread::id on;
    zq::FreeAside(Slow(&gone, &on));
    EXPECT_TRUE(zq::FreeingAside());
    zq::WaitFreedAside();
    EXPECT_TRUE(gone);
    EXPECT_NE(on, std::this_thread::get_id());
    EXPECT_FALSE(zq::FreeingAside());
}

} // namespace
