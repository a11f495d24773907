#pragma once
// Child processes for the end-to-end tests: started with posix_spawn, with
// extra environment variables, and ended on request.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class Process {
public:
    Process() = default;
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment,
            const std::string& outputFile = "/dev/null") {
        // An extra entry NAME=value sets a variable; a bare NAME removes it.
        std::vector<std::string> environment;
        for (const auto& extra : extraEnvironment)
            if (extra.find('=') != std::string::npos) environment.push_back(extra);
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('='));
            bool overridden = false;
            for (const auto& extra : extraEnvironment) overridden |= extra.substr(0, extra.find('=')) == name;
            if (!overridden) environment.push_back(entry);
        }
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // The output file is emptied here, before the constructor returns:
        // where spawning does not wait for the child (qemu-user emulates
        // vfork as fork), a file the child empties could still show a
        // previous run's text to the caller's first read.
        const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        posix_spawn_file_actions_adddup2(&actions, output, 2);
        if (output < 0 || posix_spawnp(&FPid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (output >= 0) close(output);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& other) noexcept : FPid(other.FPid), FStatus(other.FStatus) { other.FPid = -1; }
    Process& operator=(Process&& other) noexcept {
        std::swap(FPid, other.FPid);
        std::swap(FStatus, other.FStatus);
        return *this;
    }
    ~Process() { Kill(); }

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }

    // The exit status once the process has ended, or nothing while it runs.
    std::optional<int> Poll() {
        if (FStatus) return FStatus;
        if (FPid <= 0) return std::nullopt;
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) FStatus = status;
        return FStatus;
    }

    // Waits for the end, up to the deadline; the raw wait status.
    std::optional<int> Wait(std::chrono::milliseconds deadline) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!Poll() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return FStatus;
    }

    void Signal(int signal) {
        if (FPid > 0 && !Poll()) kill(FPid, signal);
    }

    void Kill() {
        if (FPid <= 0 || Poll()) return;
        kill(FPid, SIGTERM);
        if (!Wait(std::chrono::seconds(3))) {
            kill(FPid, SIGKILL);
            Wait(std::chrono::seconds(3));
        }
    }

private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

// Runs a command to its end and returns what it printed on standard output.
inline std::string Capture(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The whole text of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How often what occurs in text, overlapping occurrences included.
inline int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Polls a condition until it holds or the deadline passes.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds deadline,
             std::chrono::milliseconds pause = std::chrono::milliseconds(50)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}
