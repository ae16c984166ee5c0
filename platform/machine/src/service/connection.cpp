// A connection's requests. A file's control request reaches the card driver
// exactly as DeviceIoControl gives it in process: the same system buffer of
// max(in, out) bytes, the same answer and last error. Two requests need more
// than bytes: the transport event, whose handle is the program's own (the
// service gives the card an event on the program's cell instead), and the
// mappings, whose pages go back with their descriptor.
#include "service/connection.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/sim_records.h"
#include "sim/shared_pages.h"
#include "win32/errors.h"
#include "win32/kernel.h"
#include "wire/messages.h"

namespace machine::service {
namespace {

using wire::Op;
using wire::ReplyHeader;
using wire::RequestHeader;

constexpr std::size_t kProgramNameLength = 64;

struct Reply {
    ReplyHeader header{TRUE, 0, 0, 0, 0};
    std::span<const std::byte> body;
    UniqueFd fd;

    static Reply Failed(DWORD error)
    {
        Reply reply;
        reply.header.ok = FALSE;
        reply.header.error = error;
        return reply;
    }
    static Reply Value(std::uint64_t value)
    {
        Reply reply;
        reply.header.value = value;
        return reply;
    }
};

bool Send(const wire::Channel& channel, const Reply& reply)
{
    ReplyHeader header = reply.header;
    header.length = static_cast<std::uint32_t>(reply.body.size());
    return channel.Send(wire::BytesOf(header), reply.body, reply.fd.get());
}

// A request's text: what came after the header.
std::string_view Text(std::span<const std::byte> received)
{
    return {reinterpret_cast<const char*>(received.data()), received.size()};
}

// The page a mapping's answer names, for the program to map too.
UniqueFd MappedPages(DWORD code, std::span<const std::byte> output)
{
    if ((code != sim::IOCTL_MAP_PIPE_BUFFER && code != sim::IOCTL_MAP_PIPE_POSITION) || output.size() != 4)
        return {};
    std::uint32_t address = 0;
    std::memcpy(&address, output.data(), sizeof address);
    return address != 0 ? sim::SharedPages::DescriptorAt(address) : UniqueFd();
}

class Requests {
public:
    Requests(ServiceCore& core, std::shared_ptr<Session> session) : core_(core), session_(std::move(session)) {}

    // `body` holds the `received` bytes that came after the header, and room up to the
    // largest request.
    Reply Handle(const RequestHeader& header, std::span<std::byte> body, std::size_t received)
    {
        switch (header.op) {
        case Op::Open:
            return Open(Text(body.first(received)));
        case Op::Control:
            if (header.length != received) return Reply::Failed(ERROR_INVALID_PARAMETER);
            return Control(header, body);
        case Op::Close:
            return session_->Close(header.file) ? Reply() : Reply::Failed(ERROR_INVALID_HANDLE);
        case Op::Restart: {
            DWORD error = ERROR_SUCCESS;
            return core_.TheMachine().Restart(Text(body.first(received)), error) ? Reply() : Reply::Failed(error);
        }
        default:
            return Reply::Failed(ERROR_INVALID_FUNCTION);
        }
    }

private:
    Reply Open(std::string_view path)
    {
        DWORD error = ERROR_FILE_NOT_FOUND;
        CardFile file = core_.TheMachine().OpenCardFile(path, error);
        if (!file.file) return Reply::Failed(error);
        return Reply::Value(session_->AddFile(std::move(file), std::string(path)));
    }

    Reply Control(const RequestHeader& header, std::span<std::byte> body)
    {
        const auto file = session_->File(header.file);
        if (!file) return Reply::Failed(ERROR_INVALID_HANDLE);
        const DWORD inSize = header.inSize, outSize = header.outSize;
        if (inSize > wire::kMaxPayload || outSize > wire::kMaxPayload || header.length != inSize)
            return Reply::Failed(ERROR_INVALID_PARAMETER);
        // The system buffer: the input, then zeros up to the larger size.
        const std::span<std::byte> buffer = body.first(std::max(inSize, outSize));
        std::fill(buffer.begin() + inSize, buffer.end(), std::byte{0});

        HANDLE event = nullptr;
        if (header.code == sim::IOCTL_SET_TRANSPORT_EVENT && inSize >= sizeof(sim::TransportEventRecord)) {
            // The card holds an event of its own on the program's cell; a bad handle there is none here.
            if (header.cell != wire::kNoCell) event = session_->OpenEvent(header.cell);
            const auto value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event));
            std::memcpy(buffer.data() + offsetof(sim::TransportEventRecord, event), &value, sizeof value);
        }
        DWORD returned = 0;
        const BOOL ok = file->Control(header.code, {reinterpret_cast<BYTE*>(buffer.data()), buffer.size()}, inSize,
                                      outSize, returned);
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        if (event != nullptr) CloseHandle(event);
        if (!ok) return Reply::Failed(error);
        Reply reply;
        reply.body = buffer.first(std::min(returned, outSize));
        reply.fd = MappedPages(header.code, reply.body);
        return reply;
    }

    ServiceCore& core_;
    std::shared_ptr<Session> session_;
};

Reply ToolRequest(ServiceCore& core, const RequestHeader& header, std::string& text)
{
    switch (header.op) {
    case Op::Status: {
        text = core.Status();
        text.resize(std::min<std::size_t>(text.size(), wire::kMaxPayload));
        Reply reply;
        reply.body = std::as_bytes(std::span(text));
        return reply;
    }
    case Op::Stop:
        core.Log("asked to stop");
        core.RequestStop();
        return Reply::Value(static_cast<std::uint64_t>(::getpid()));
    case Op::CardsChanged:
        if (core.Options().followProfile) {
            core.TheMachine().TakeProfile();
            core.Log("took on the machine profile's cards afresh");
        }
        return {};
    default:
        return Reply::Failed(ERROR_INVALID_FUNCTION);
    }
}

}  // namespace

void ServeConnection(const wire::Channel& channel, ServiceCore& core)
{
    std::vector<std::byte> body(wire::kMaxPayload);
    RequestHeader header{};
    UniqueFd fd;
    auto size = channel.Receive(wire::WritableBytesOf(header), body, &fd);
    pid_t pid = 0;
    uid_t uid = 0;
    // Only the machine's own user is served.
    if (!size || *size < sizeof header || header.op != Op::Hello || !channel.Peer(pid, uid) || uid != ::getuid())
        return;
    if (header.inSize != wire::kVersion) {
        Send(channel, Reply::Failed(ERROR_INVALID_FUNCTION));  // a program of another build
        return;
    }
    const auto role = static_cast<wire::Role>(header.code);
    if (role == wire::Role::Session) {
        std::string program(Text(std::span(body).first(*size - sizeof header)).substr(0, kProgramNameLength));
        const auto session = core.NewSession(pid, std::move(program), SharedMemory::Map(std::move(fd), Placement::Anywhere));
        if (Send(channel, Reply::Value(session->Id()))) {
            // The connection lives as long as the program; its end is the program's.
            while (channel.Receive(wire::WritableBytesOf(header), body)) {
            }
        }
        core.EndSession(session);
        return;
    }
    if (role == wire::Role::Join) {
        auto session = core.FindSession(header.file);
        if (!session || session->Pid() != pid) {
            Send(channel, Reply::Failed(ERROR_INVALID_HANDLE));
            return;
        }
        Requests requests(core, std::move(session));
        if (!Send(channel, Reply())) return;
        while ((size = channel.Receive(wire::WritableBytesOf(header), body)) && *size >= sizeof header)
            if (!Send(channel, requests.Handle(header, body, *size - sizeof header))) return;
        return;
    }
    if (role == wire::Role::Tool) {
        if (!Send(channel, Reply())) return;
        std::string text;
        while ((size = channel.Receive(wire::WritableBytesOf(header), body)) && *size >= sizeof header)
            if (!Send(channel, ToolRequest(core, header, text))) return;
    }
}

}  // namespace machine::service
