// While it lives, CreateFileA on a card's path in this process reaches the
// card as a program's does, through the machine service of the directory:
// for a test machine whose cards run here, the test's own cards by their
// service. For what must be measured or compared on the program's road.
//
//     machine_testing::TestMachine machine;
//     machine_testing::ServedFiles served(machine.Directory());
//     HANDLE file = CreateFileA(machine.InterfacePath(0).c_str(), ...);  // through the service
#pragma once

#include <filesystem>
#include <memory>

namespace win32 {
class DeviceNamespace;
}

namespace machine_testing {

class ServedFiles {
public:
    explicit ServedFiles(const std::filesystem::path& directory);
    ~ServedFiles();
    ServedFiles(const ServedFiles&) = delete;
    ServedFiles& operator=(const ServedFiles&) = delete;

private:
    class Namespace;
    std::unique_ptr<Namespace> namespace_;
    win32::DeviceNamespace* previous_ = nullptr;
};

}  // namespace machine_testing
