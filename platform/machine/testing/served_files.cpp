/*
 * While it lives, device opens go to a machine booted on the directory with its cards served. The
 * namespace that was installed before is put back when it goes.
 */
#include "machine_testing/served_files.h"

#include "machine/machine.h"
#include "win32/device_io.h"

namespace machine_testing {

// Opens through a machine of the directory whose cards are served.
class ServedFiles::Namespace final : public win32::DeviceNamespace {
public:
    explicit Namespace(const std::filesystem::path& directory)
        : machine_(machine::Machine::Boot(directory, {machine::CardHosting::Served, false}))
    {
    }
    std::shared_ptr<win32::DeviceFile> Open(std::string_view path, DWORD, DWORD, DWORD& error) override
    {
        // Only the path reaches the machine; access and share flags are ignored here.
        return machine_->OpenFile(path, error);
    }

private:
    std::shared_ptr<machine::Machine> machine_;
};

// The namespace that InstallDeviceNamespace replaces is kept so the destructor can reinstall it,
// and nested ServedFiles restore in reverse order.
ServedFiles::ServedFiles(const std::filesystem::path& directory)
    : namespace_(std::make_unique<Namespace>(directory)), previous_(win32::InstallDeviceNamespace(namespace_.get()))
{
}

ServedFiles::~ServedFiles() { win32::InstallDeviceNamespace(previous_); }

}  // namespace machine_testing
