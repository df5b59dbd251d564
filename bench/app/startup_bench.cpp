// Start-up time of the whole game: from starting the process to the end of its first frame on
// the default track ("Entering the main loop" in its log), on the X display of the environment
// (run under xvfb-run). Each run gets a fresh temporary home and is closed with SIGTERM.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_game_folder.h"

namespace {

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

bool log_has(const std::string& path, const char* text) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str().find(text) != std::string::npos;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run)");
        return;
    }
    std::string program = game_folder() + "/vantrel";
    for (auto _ : state) {
        char pattern[] = "/tmp/vt_startup_XXXXXX";
        std::string home = mkdtemp(pattern);
        std::string log = home + "/share/Vantrel/lastlog.txt";
        double start = now_seconds();
        pid_t pid = fork();
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
            setenv("VT_HOME", game_folder().c_str(), 1);
            setenv("KOBL_OPTIONS", "[nomsgbox:on]", 1);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(program.c_str(), program.c_str(), "--track", "rabbithill", "--nosound",
                  (char*)nullptr);
            _exit(127);
        }
        bool started = false;
        while (now_seconds() - start < 60) {
            if (log_has(log, "Entering the main loop")) {
                started = true;
                break;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            usleep(500);
        }
        state.SetIterationTime(now_seconds() - start);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
        if (!started) {
            state.SkipWithError("the game did not reach its main loop");
            break;
        }
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
