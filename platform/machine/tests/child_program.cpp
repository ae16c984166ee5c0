/*
 * Starts a child process for a test and gives the test a line channel to it over two pipes. The
 * child is either a forked body that reboots its own machine with served cards, or a program
 * spawned from a path. Both constructors make the pipes, start the child and then keep only the
 * parent's ends, so Say and Hear go through lines_. Kill or Wait reap the child once, and the
 * destructor kills any child still unreaped before it closes the pipes.
 */
#include "child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace machine_tests {

void ProgramLines::Say(const std::string& line) const
{
    const std::string text = line + "\n";
    // A short or failed write becomes a test failure; nothing is retried.
    EXPECT_EQ(::write(out_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

std::string ProgramLines::Hear(int seconds) const
{
    std::string line;
    for (;;) {
        // The timeout is per character, so a line that trickles in can take longer than `seconds`
        // in all. A timeout or end of file returns what came so far, e.g. "se" when no newline
        // follows.
        pollfd ready{in_, POLLIN, 0};
        if (::poll(&ready, 1, seconds * 1000) <= 0) return line;
        char c = 0;
        if (::read(in_, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

bool ChildProgram::MakePipes(int (&down)[2], int (&up)[2])
{
    // O_CLOEXEC keeps these ends out of any program spawned later. The descriptors that dup2 makes
    // for a spawned child's 0 and 1 do not carry the flag, so its standard input and output
    // survive the exec.
    if (::pipe2(down, O_CLOEXEC) == 0 && ::pipe2(up, O_CLOEXEC) == 0) return true;
    ADD_FAILURE() << "no pipes";
    return false;
}

// Closes the child's ends in the parent. Once the child exits, no write end of up is left open
// here, so Hear returns at end of file instead of waiting out its timeout.
void ChildProgram::KeepParentEnds(int (&down)[2], int (&up)[2])
{
    ::close(down[0]);
    ::close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
    lines_ = ProgramLines(fromChild_, toChild_);
}

ChildProgram::ChildProgram(const std::function<int(ProgramLines&)>& body)
{
    int down[2], up[2];
    if (!MakePipes(down, up)) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // A program of its own: its machine's cards are the service's.
        machine::SetCardHosting(machine::CardHosting::Served);
        machine::RebootMachine();
        ProgramLines test(down[0], up[1]);
        // _exit ends the child without running the exit handlers and static destructors it copied
        // from the test; the body's result becomes its exit status.
        _exit(body(test));
    }
    KeepParentEnds(down, up);
}

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& arguments)
{
    int down[2], up[2];
    if (!MakePipes(down, up)) return;
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into words, which must stay alive until posix_spawn has run.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, down[0], 0);
    posix_spawn_file_actions_adddup2(&actions, up[1], 1);
    // On failure pid_ is -1, so Kill and Wait do nothing and Wait returns -1.
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << path << " cannot be run";
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    KeepParentEnds(down, up);
}

ChildProgram::~ChildProgram()
{
    // Kill also reaps the child, so no zombie is left; the pipes close only afterwards.
    if (pid_ > 0 && !waited_) Kill();
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
}

void ChildProgram::Kill()
{
    if (pid_ <= 0 || waited_) return;
    ::kill(pid_, SIGKILL);
    Wait();
}

int ChildProgram::Wait()
{
    if (pid_ <= 0) return -1;
    if (!waited_) {
        int status = 0;
        // Retries while a signal interrupts the wait.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // For example, a child killed by SIGKILL, signal 9, gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        waited_ = true;
    }
    return status_;
}

}  // namespace machine_tests
