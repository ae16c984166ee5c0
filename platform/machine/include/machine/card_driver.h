// The card-driver simulator for one card: what the kernel-mode card driver
// does behind the card's device interface. The machine owns one per card and
// hands CreateFileA on the card's interface path to OpenFile.
#pragma once

#include <cstdint>
#include <memory>

#include "machine/card_config.h"
#include "win32/device_io.h"
#include "win32/types.h"

namespace machine {

class CardDriver {
public:
    explicit CardDriver(CardConfig config);
    ~CardDriver();
    CardDriver(const CardDriver&) = delete;
    CardDriver& operator=(const CardDriver&) = delete;

    const CardConfig& Config() const noexcept;

    // A new open file of this card (the driver's per-open-file object); nullptr with
    // `error` set (ERROR_FILE_NOT_FOUND for an absent card). `id`, when given, receives
    // the driver's number for the file.
    std::shared_ptr<win32::DeviceFile> OpenFile(DWORD& error, std::uint64_t* id = nullptr);

    // The restart that SetupDiChangeState asks for. FALSE with `error` set when refused
    // (a file of the card is open, the card is absent, or a test refuses it). One driver
    // serves every program of the machine, so its files are all there are.
    BOOL Restart(DWORD& error);

    // Writes the card's settings and mixer state to the registry where they changed
    // since the driver read or last wrote them (the last close and a restart do so too).
    void SaveState();

    // Test hooks, the request log and the state read-back are declared in
    // machine/card_driver_hooks.h.
    class Impl;
    Impl& impl() noexcept { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace machine
