// A program's session with the service: the files it has open, by the
// numbers the service gave them, and the page of event cells it shares.
// When the program ends, however it ends, every file still open gets the
// driver's cleanup, as a kernel closes a dead process's handles.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/shared_memory.h"
#include "machine/machine.h"
#include "win32/types.h"

namespace machine::service {

class Session {
public:
    Session(std::uint64_t id, pid_t pid, std::string program, SharedMemory events);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::uint64_t Id() const noexcept { return id_; }
    pid_t Pid() const noexcept { return pid_; }
    const std::string& Program() const noexcept { return program_; }

    // The program's new file: its number in the session (1, 2, ...).
    std::uint64_t AddFile(CardFile file, std::string path);
    std::shared_ptr<win32::DeviceFile> File(std::uint64_t number) const;
    // The handle closed: the driver's cleanup. False when the session has no such file.
    bool Close(std::uint64_t number);
    // The program has gone: every file's cleanup.
    void CloseAll();

    // A handle of the service's own to an event on cell `index` of the program's page;
    // NULL for a cell outside it.
    HANDLE OpenEvent(std::uint32_t index);

    struct FileInfo {
        std::string path;
        std::uint64_t cardFile;  // the card driver's number for it
    };
    std::vector<FileInfo> Files() const;

private:
    struct OpenFile {
        CardFile card;
        std::string path;
    };

    const std::uint64_t id_;
    const pid_t pid_;
    const std::string program_;
    const std::shared_ptr<SharedMemory> events_;
    mutable std::mutex lock_;
    std::map<std::uint64_t, OpenFile> files_;
    std::uint64_t next_ = 1;
};

}  // namespace machine::service
