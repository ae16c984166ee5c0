// Another program of the machine, as a child process of the test: it boots a
// machine of its own, whose cards the machine service runs, and runs a body
// that talks with the test in lines over two pipes; or it runs a program
// given by its path, talking over its standard input and output. A test
// process whose own cards serve others has threads of the service, which a
// fork would copy in whatever state they are: it runs programs.
//
//     ChildProgram holder([&](ProgramLines& test) {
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
#include <vector>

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

class ChildProgram {
public:
    // The body's result is the program's exit status.
    explicit ChildProgram(const std::function<int(ProgramLines&)>& body);
    // The program at `path` with `arguments`.
    ChildProgram(const std::string& path, const std::vector<std::string>& arguments);
    ~ChildProgram();  // kills it if it still runs
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const noexcept { return pid_; }
    void Say(const std::string& line) const { lines_.Say(line); }
    std::string Hear(int seconds = 10) const { return lines_.Hear(seconds); }
    void Kill();
    // Its exit status, or 128 + the signal that ended it.
    int Wait();

private:
    // Pipes both ways; false when there are none.
    bool MakePipes(int (&down)[2], int (&up)[2]);
    void KeepParentEnds(int (&down)[2], int (&up)[2]);

    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    ProgramLines lines_{-1, -1};
    bool waited_ = false;
    int status_ = -1;
};

}  // namespace machine_tests
