/*
 * Forks a child that reboots its own machine with served cards and runs a body, and lets the test
 * exchange newline-ended lines with it over two pipes. Kill and Wait reap the child once, and the
 * destructor kills a child still unreaped.
 */
#include "forked_program.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace machine_tests {

void ProgramLines::Say(const std::string& line) const
{
    const std::string text = line + "\n";
    EXPECT_EQ(::write(out_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

std::string ProgramLines::Hear(int seconds) const
{
    std::string line;
    for (;;) {
        pollfd ready{in_, POLLIN, 0};
        if (::poll(&ready, 1, seconds * 1000) <= 0) return line;
        char c = 0;
        if (::read(in_, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

ForkedProgram::ForkedProgram(const std::function<int(ProgramLines&)>& body)
{
    int down[2], up[2];
    // These pipes have no close-on-exec flag.
    if (::pipe(down) != 0 || ::pipe(up) != 0) {
        ADD_FAILURE() << "no pipes";
        return;
    }
    pid_ = ::fork();
    // Each side closes the ends it does not use. Once the child exits, no write end of up remains,
    // and the parent's Hear returns at once.
    if (pid_ == 0) {
        ::close(down[1]);
        ::close(up[0]);
        // A program of its own: its machine's cards are the service's.
        machine::SetCardHosting(machine::CardHosting::Served);
        machine::RebootMachine();
        ProgramLines test(down[0], up[1]);
        // _exit skips the exit handlers copied from the test process; the body's result is the
        // exit status.
        _exit(body(test));
    }
    ::close(down[0]);
    ::close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
    lines_ = ProgramLines(fromChild_, toChild_);
}

ForkedProgram::~ForkedProgram()
{
    if (pid_ > 0 && !waited_) Kill();
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
}

void ForkedProgram::Kill()
{
    if (pid_ <= 0 || waited_) return;
    ::kill(pid_, SIGKILL);
    Wait();
}

int ForkedProgram::Wait()
{
    if (pid_ <= 0) return -1;
    if (!waited_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // The exit status as it is, or 128 plus the signal, e.g. 137 for SIGKILL.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        waited_ = true;
    }
    return status_;
}

}  // namespace machine_tests
