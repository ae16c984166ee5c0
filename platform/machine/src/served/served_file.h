// An open file of a card whose driver runs in the machine service: what
// CreateFileA gives a program. Each request goes to the service and waits
// for its answer; the pages the card shares come back as descriptors and are
// mapped here below 4 GiB, at an address of this process's own, which the
// answer then carries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "common/shared_memory.h"
#include "served/service_session.h"
#include "win32/device_io.h"

namespace machine::served {

class ServedFile final : public win32::DeviceFile {
public:
    ServedFile(std::shared_ptr<ServiceSession> session, std::uint64_t number)
        : session_(std::move(session)), number_(number)
    {
    }

    BOOL Control(DWORD code, std::span<BYTE> buffer, DWORD inSize, DWORD outSize, DWORD& returned) override;
    void Cleanup() override;

private:
    // This process's address for the service's pages at `address`, mapped on first sight.
    std::uint32_t MapHere(std::uint32_t address, UniqueFd pages);

    const std::shared_ptr<ServiceSession> session_;
    const std::uint64_t number_;  // the service's number for the file
    std::mutex lock_;
    std::map<std::uint32_t, SharedMemory> mapped_;  // [the service's address]: the pages here
};

}  // namespace machine::served
