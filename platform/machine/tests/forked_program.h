// Another program of the machine, as a child process of the test: it boots a
// machine of its own, whose cards the machine service runs, and runs a body
// that talks with the test in lines over two pipes.
//
//     ForkedProgram holder([&](ProgramLines& test) {
//         HANDLE file = OpenCard(path);
//         test.Say("open");
//         test.Hear();                  // until the test says so
//         return CloseHandle(file) ? 0 : 1;
//     });
//     EXPECT_EQ(holder.Hear(), "open");
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace machine_tests {

// One end of the pipes.
class ProgramLines {
public:
    ProgramLines(int in, int out) : in_(in), out_(out) {}
    void Say(const std::string& line) const;
    // The next line, or "" when the other side has gone or said nothing for `seconds`.
    std::string Hear(int seconds = 10) const;

private:
    int in_, out_;
};

class ForkedProgram {
public:
    // The body's result is the program's exit status.
    explicit ForkedProgram(const std::function<int(ProgramLines&)>& body);
    ~ForkedProgram();  // kills it if it still runs
    ForkedProgram(const ForkedProgram&) = delete;
    ForkedProgram& operator=(const ForkedProgram&) = delete;

    pid_t Pid() const noexcept { return pid_; }
    void Say(const std::string& line) const { lines_.Say(line); }
    std::string Hear(int seconds = 10) const { return lines_.Hear(seconds); }
    void Kill();
    // Its exit status, or 128 + the signal that ended it.
    int Wait();

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    ProgramLines lines_{-1, -1};
    bool waited_ = false;
    int status_ = -1;
};

}  // namespace machine_tests
