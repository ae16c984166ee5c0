// The simulated computer of this process: the cards of the machine profile
// and the device tree in the registry, and the way to each card's driver.
//
// One card driver serves every program of a machine, as on the computer the
// system was made for: a program's cards are served by the machine service
// (`zavo-machine serve`), which the first program to open a card starts and
// which ends a few seconds after the last one went. The service itself, and
// tests that need the card driver's hooks, run the drivers in their own
// process; a test's in-process cards also serve the programs it starts.
//
// A program needs none of this: the machine boots by itself at the first
// CreateFileA of a device path or the first SetupAPI call, from the machine
// directory ($ZAVO_MACHINE, else ~/.local/state/zavo-machine), and boots
// again when that directory changes. Tests and the machine command use it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "machine/card_config.h"
#include "machine/card_driver.h"

namespace machine {

namespace served {
class ServiceLink;
}

// Where a machine's card drivers run.
enum class CardHosting {
    Served,     // in the machine service, reached through its socket (programs)
    InProcess,  // in this process (the service itself, and tests)
};

// The hosting of machines booted from now on in this process; Served unless changed.
void SetCardHosting(CardHosting hosting);
CardHosting DefaultCardHosting();

struct BootOptions {
    CardHosting hosting = DefaultCardHosting();
    // Lays the device tree as Plug and Play does at start-up. The service leaves that to
    // the programs, which see the tree; its cards only answer requests.
    bool layDeviceTree = true;
};

// An open file of a card as the card's driver numbers it, for the service's account.
struct CardFile {
    std::shared_ptr<win32::DeviceFile> file;
    std::uint64_t id = 0;  // 1, 2, ... in the order the card's files were opened
};

// A card whose driver runs in this process.
struct HostedCard {
    CardConfig config;
    std::string path;  // the interface path
    std::shared_ptr<CardDriver> driver;
};

class Machine : public std::enable_shared_from_this<Machine> {
public:
    // Boots from the directory: reads its profile (a missing profile is written as the
    // default machine; one that cannot be read leaves the machine without cards and is
    // reported in Problems(), never rewritten), then lays the device tree into the registry:
    // a fresh registry gets every node, an existing one gets the nodes of present hardware
    // that are missing (as Plug and Play finds them at start-up). Every present card's
    // interface is registered again where its keys were lost, and Linked says which card
    // interfaces have a running card behind them.
    static std::shared_ptr<Machine> Boot(const std::filesystem::path& directory, BootOptions options = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const std::filesystem::path& Directory() const noexcept { return directory_; }
    CardHosting Hosting() const noexcept { return hosting_; }
    // Why the profile or the registry could not be used; empty when all went well.
    const std::string& Problems() const noexcept { return problems_; }

    std::size_t CardCount() const;
    const CardConfig& Config(std::size_t index) const;
    // The card driver of an in-process machine (std::logic_error for a served one).
    CardDriver& Card(std::size_t index) const;
    // Every card of an in-process machine with its driver (none for a served one).
    std::vector<HostedCard> HostedCards() const;

    // Whether a card of the machine has this device instance id ("PCI\VEN_...\<instance>").
    bool HasCard(std::string_view instanceId) const;
    // Whether the hardware behind a device instance id is in the machine now.
    bool IsPresent(std::string_view instanceId) const;

    // CreateFileA on a device path: a new open file of the card with that interface path,
    // or nullptr with `error` set (ERROR_FILE_NOT_FOUND when no card of the machine has
    // the path or its device node has been removed; ERROR_DEVICE_NOT_CONNECTED when the
    // service cannot be reached). The file keeps the machine alive.
    std::shared_ptr<win32::DeviceFile> OpenFile(std::string_view path, DWORD& error);
    // The same for the service, with the card driver's number for the file.
    CardFile OpenCardFile(std::string_view path, DWORD& error);
    // SetupDiChangeState's property-change restart of the device: the card's driver
    // restarts (refused while any program has the card open), other present hardware
    // restarts without anything to show for it, absent hardware cannot.
    BOOL Restart(std::string_view instanceId, DWORD& error);

    // The service's cards follow a changed profile: cards no longer in it go, new ones come,
    // a card whose settings changed starts afresh. Only for an in-process machine.
    void TakeProfile();

private:
    Machine(std::filesystem::path directory, CardHosting hosting);

    struct Slot {
        CardConfig config;
        std::string path;        // the interface path
        std::string instanceId;  // the device instance id
        std::shared_ptr<CardDriver> driver;  // in process only
    };

    void AddCards(std::vector<CardConfig> cards);
    void LayDeviceTree();
    const Slot* FindByPath(std::string_view path) const noexcept;
    const Slot* FindByInstanceId(std::string_view instanceId) const noexcept;

    std::filesystem::path directory_;
    CardHosting hosting_;
    std::string problems_;
    mutable std::shared_mutex slotsLock_;  // the service's cards change while it runs
    std::vector<Slot> cards_;
    std::shared_ptr<served::ServiceLink> link_;  // served only
};

// "PCI\VEN_1057&DEV_dddd&SUBSYS_ssssA5C3&REV_01\<instance>"
std::string DeviceInstanceId(const CardConfig& card);

// The machine command's changes, on the current machine directory. Each throws
// std::invalid_argument or ProfileError with the reason and then changes nothing.
// Adds the card to the profile and its device node and interface to the device tree.
void InstallCard(const CardConfig& card);
// Removes the card with this instance from the profile, and its device node, interface
// and settings from the device tree. Returns the card removed.
CardConfig UninstallCard(std::string_view instance);

// The machine of the current machine directory, booted when first asked or when the
// directory has changed since. Never null.
std::shared_ptr<Machine> CurrentMachine();
// Boots afresh from the current machine directory, as a new process would, and makes it
// the current machine.
std::shared_ptr<Machine> RebootMachine();
// Forgets the current machine; its cards go when the last of their open files closes.
void ShutDownMachine();

}  // namespace machine
