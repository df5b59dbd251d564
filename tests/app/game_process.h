// Running the built game as a player would: its own X server, a temporary home, the game as a
// child process whose standard output and error are collected while it runs.
#pragma once

#include <fcntl.h>
#include <poll.h>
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
#include <vector>

#include "own_x_server.h"

// Starts a program as a child process, gathers its two output streams through pipes, and reports
// how it ended. A run goes from start, through any number of pump calls that wait for a condition,
// to finish, which drains the pipes and reaps the child. The temporary home supplies the
// environment for start and is deleted with its object, so it should outlive the process using it.
// Timeouts use the monotonic clock, which changes to the system time do not move.
inline double monotonic_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers can
// poll for one that does not exist yet.
inline std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_whole_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

struct GameResult {
    int exit_code = -1; // -1 when it did not exit normally
    int signal = 0;
    bool timed_out = false;
    std::string out, err;
};

// One run of the game with its own environment; the test decides when to stop it.
struct GameProcess {
    // Above zero only while there is a child to reap; finish sets it back to -1 so that the
    // destructor does not signal or wait for it again.
    pid_t pid = -1;
    int out_fd = -1, err_fd = -1;
    GameResult result;

    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment) {
        int out_pipe[2], err_pipe[2];
        if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return false;
        pid = fork();
        if (pid == 0) {
            dup2(out_pipe[1], 1);
            dup2(err_pipe[1], 2);
            close(out_pipe[0]);
            close(err_pipe[0]);
            // putenv keeps the pointer it is given, so each entry needs a copy of its own.
            // Variables not listed here are inherited from the test.
            for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
            std::vector<char*> argv;
            argv.push_back(strdup(program.c_str()));
            for (const std::string& a : args) argv.push_back(strdup(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. start has already returned true in the parent by then,
            // so the failure shows up as exit code 127; _exit keeps the child from running the
            // test program's exit handlers.
            _exit(127);
        }
        // The parent must drop its write ends, or the pipes would never report end of file after
        // the child exits.
        close(out_pipe[1]);
        close(err_pipe[1]);
        out_fd = out_pipe[0];
        err_fd = err_pipe[0];
        return pid > 0;
    }

    // Collects output for up to `seconds`, or until done() says so; false on time-out.
    template <class Done> bool pump(double seconds, Done done) {
        double end = monotonic_seconds() + seconds;
        while (!done()) {
            double left = end - monotonic_seconds();
            if (left <= 0) return false;
            pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
            // Waits are cut to 50 ms so that done() is asked again even when no output arrives,
            // for conditions such as a line in a log file. A descriptor already set to -1 is
            // ignored by poll.
            int ready = poll(fds, 2, (int)(left < 0.05 ? left * 1000 : 50));
            if (ready < 0) return false;
            std::string* sinks[2] = {&result.out, &result.err};
            for (int i = 0; i < 2; i++) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buffer[65536];
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, (size_t)n);
                } else {
                    close(fds[i].fd);
                    (i == 0 ? out_fd : err_fd) = -1;
                }
            }
            // With both streams ended nothing more can arrive, so done() has the last word instead
            // of the time-out.
            if (out_fd < 0 && err_fd < 0) return done();
        }
        return true;
    }

    // Waits for the exit (collecting output), killing the game after `seconds`.
    GameResult finish(double seconds = 30) {
        // Output is drained before waitpid, since a child blocked on a full pipe would never exit.
        // After a time-out the kill shows as signal 9 while exit_code stays -1.
        if (!pump(seconds, [&] { return out_fd < 0 && err_fd < 0; })) {
            result.timed_out = true;
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        if (out_fd >= 0) close(out_fd);
        if (err_fd >= 0) close(err_fd);
        out_fd = err_fd = -1;
        return result;
    }

    ~GameProcess() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out_fd >= 0) close(out_fd);
        if (err_fd >= 0) close(err_fd);
    }
};

// A temporary home for one run: HOME, XDG_DATA_HOME and the per-user folder inside it.
struct TemporaryHome {
    std::string base;
    TemporaryHome() {
        char pattern[] = "/tmp/vt_e2e_XXXXXX";
        base = mkdtemp(pattern) ? pattern : "";
        std::filesystem::create_directories(user_folder());
    }
    ~TemporaryHome() {
        std::error_code ignored;
        if (!base.empty()) std::filesystem::remove_all(base, ignored);
    }
    std::string user_folder() const { return base + "/home/.local/share/Vantrel/"; }
    std::string log() const { return read_whole_file(user_folder() + "lastlog.txt"); }
    std::vector<std::string> environment(const std::string& vt_home,
                                         const std::string& display) const {
        // The dummy audio driver and software rendering let the game run without a sound card or
        // GPU.
        return {"HOME=" + base + "/home", "XDG_DATA_HOME=" + base + "/home/.local/share",
                "VT_HOME=" + vt_home,     "DISPLAY=" + display,
                "SDL_AUDIODRIVER=dummy",  "KOBL_OPTIONS=[nomsgbox:on]",
                "LIBGL_ALWAYS_SOFTWARE=1"};
    }
};
