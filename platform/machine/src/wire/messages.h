// What crosses between a program and the machine service, one datagram each
// way per request: a fixed header, then the request's bytes. Every request
// of a connection waits for its reply before the next is sent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine::wire {

inline constexpr std::uint32_t kVersion = 1;

enum class Op : std::uint32_t {
    Hello = 1,     // the first message of every connection
    Open,          // CreateFileA of a card's interface path: `length` bytes of path
    Control,       // DeviceIoControl on an open file: `inSize` bytes of input follow
    Close,         // the handle closed: the driver's cleanup for the file
    Restart,       // SetupDiChangeState's restart: `length` bytes of device instance id
    Status,        // what the service runs, as text
    Stop,          // the service ends, its clients' requests fail from then on
    CardsChanged,  // the machine profile changed: the service takes on its cards afresh
};

// What a connection is for, given in its hello (`code`).
enum class Role : std::uint32_t {
    Session = 1,  // a program: the connection lives as long as the program, its end ends the session
    Join,         // another connection of a program's session (`file`: the session)
    Tool,         // the machine command: status, stop, cards changed
};

struct RequestHeader {
    Op op;
    std::uint32_t code;    // Control: the control code; Hello: the Role
    std::uint64_t file;    // Control, Close: the open file; Hello: the session joined
    std::uint32_t inSize;  // Control: the caller's input size; Hello: kVersion
    std::uint32_t outSize; // Control: the caller's output size
    std::uint32_t cell;    // Control of the transport event: the event's cell in the session's page
    std::uint32_t length;  // bytes following the header
};
static_assert(sizeof(RequestHeader) == 32);
static_assert(offsetof(RequestHeader, file) == 8 && offsetof(RequestHeader, cell) == 24);

struct ReplyHeader {
    std::uint32_t ok;      // TRUE or FALSE
    std::uint32_t error;   // the last error when FALSE
    std::uint32_t length;  // bytes following the header: Control's output, Status's text
    std::uint32_t reserved;
    std::uint64_t value;   // Hello: the session; Open: the file
};
static_assert(sizeof(ReplyHeader) == 24);
static_assert(offsetof(ReplyHeader, value) == 16);

inline constexpr std::uint32_t kNoCell = 0xFFFFFFFF;
// The largest input or output a request carries: more than the card's largest record
// (64 mixer messages), and no control code of the card takes more.
inline constexpr std::uint32_t kMaxPayload = 128 * 1024;
inline constexpr std::size_t kMaxDatagram = sizeof(RequestHeader) + kMaxPayload;

}  // namespace machine::wire
