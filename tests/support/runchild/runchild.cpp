// A console program for the runner tests: writes what its first argument asks for.
//   lines N     "line 1" to "line N" on standard output
//   mixed       lines on both pipes, output and errors taking turns
//   nobreak     two lines, the second without a final line break, on both pipes
//   big N       N lines of 100 characters
//   env NAME    the value of the environment variable NAME
//   waitfor F   writes "started", waits until the file F exists (a minute at most), then writes
//               "done"
//   split       "中文" written in two parts cut inside a character
//   fail        one line on standard error, exit code 3
//   forever     writes "started" and never ends
//   stubborn    as forever, and ignores the request to end (SIGTERM)
//   signal N    writes "started" and ends by signal N
//   stdin       writes back each line of its standard input, then "end of input"
//   flood       numbered lines ("0", "1", ...) without end; asked to end (SIGTERM), it writes
//               "after the stop" and ends
//   family F    starts a program of its own that writes its process id to the file F and then
//               writes lines without end, going on when no one reads them any more; itself writes
//               lines without end too

#include <chrono>
#include <csignal>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void put(FILE* f, const char* s)
{
    std::fputs(s, f);
    std::fflush(f);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if (what == "lines") {
        for (int i = 1; i <= n; ++i)
            std::printf("line %d\n", i);
    } else if (what == "mixed") {
        for (int i = 1; i <= 3; ++i) {
            std::printf("out %d\n", i);
            std::fflush(stdout);
            pause(30);
            std::fprintf(stderr, "err %d\n", i);
            std::fflush(stderr);
            pause(30);
        }
    } else if (what == "nobreak") {
        put(stdout, "first\nno break at the end");
        put(stderr, "error first\nerror without break");
    } else if (what == "big") {
        const std::string row(93, 'x');
        for (int i = 0; i < n; ++i)
            std::printf("%06d%s\n", i, row.c_str());
    } else if (what == "env") {
        const char* v = argc > 2 ? std::getenv(argv[2]) : nullptr;
        std::printf("%s\n", v ? v : "(unset)");
    } else if (what == "waitfor" && argc > 2) {
        put(stdout, "started\n");
        for (int waited = 0; waited < 60000 && ::access(argv[2], F_OK) != 0; waited += 10)
            pause(10);
        std::printf("done\n");
    } else if (what == "split") {
        const char* text = "中文\n";
        std::fwrite(text, 1, 4, stdout);
        std::fflush(stdout);
        pause(100);
        std::fwrite(text + 4, 1, std::strlen(text) - 4, stdout);
    } else if (what == "forever" || what == "stubborn") {
        if (what == "stubborn")
            std::signal(SIGTERM, SIG_IGN);
        put(stdout, "started\n");
        for (;;)
            pause(1000);
    } else if (what == "signal") {
        put(stdout, "started\n");
        std::signal(n, SIG_DFL);
        std::raise(n);
    } else if (what == "stdin") {
        for (std::string line; std::getline(std::cin, line);)
            std::printf("got %s\n", line.c_str());
        std::printf("end of input\n");
    } else if (what == "flood") {
        std::signal(SIGTERM, [](int) {
            const char note[] = "\nafter the stop\n";
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, note, sizeof note - 1);
            ::_exit(0);
        });
        for (long i = 0;; ++i)
            std::printf("%ld\n", i);
    } else if (what == "family" && argc > 2) {
        if (::fork() == 0) {
            std::signal(SIGPIPE, SIG_IGN);
            if (FILE* f = std::fopen(argv[2], "w")) {
                std::fprintf(f, "%d\n", int(::getpid()));
                std::fclose(f);
            }
            for (long i = 0;; ++i)
                std::printf("grandchild %ld\n", i);
        }
        for (long i = 0;; ++i)
            std::printf("child %ld\n", i);
    } else if (what == "fail") {
        put(stderr, "cannot do it\n");
        return 3;
    }
    return 0;
}
