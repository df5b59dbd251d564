// An X server of our own for one test: its screen size and depth are known, and like a bare
// server with no desktop it starts over whenever its last client leaves.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

struct OwnXServer {
    pid_t pid = -1;
    std::string display;

    // With an audit log the server writes a line there for every client that connects.
    bool start(const char* screen = "640x480x24", const char* audit_log = nullptr) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            int log = audit_log ? open(audit_log, O_WRONLY | O_CREAT | O_TRUNC, 0644) : null;
            dup2(null, 1);
            dup2(log, 2);
            std::string fd = std::to_string(fds[1]);
            if (audit_log)
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                       "-nolisten", "tcp", "-audit", "2", (char*)nullptr);
            else
                execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen,
                       "-nolisten", "tcp", (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char number[32] = {};
        ssize_t got = 0;
        pollfd p = {fds[0], POLLIN, 0};
        while (got < (ssize_t)sizeof number - 1 && poll(&p, 1, 10000) > 0) {
            ssize_t n = read(fds[0], number + got, sizeof number - 1 - got);
            if (n <= 0) break;
            got += n;
            if (memchr(number, '\n', got)) break;
        }
        close(fds[0]);
        if (got <= 0) return false;
        display = ":" + std::string(number, strcspn(number, "\n"));
        return true;
    }
    ~OwnXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};
