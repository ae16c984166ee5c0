/*
 * TestMachine validates the given cards into a profile saved in a temporary machine directory,
 * then boots through Reboot. Reboot stops any running cards, sets the process's clock mode and
 * card hosting, and starts a CardService for in-process hosting. ShutDown stops the cards, shuts
 * the machine down and restores the clock mode and hosting that were read when the TempDir was
 * made.
 */
#include "machine_testing/test_machine.h"

#include <fstream>

#include <gtest/gtest.h>
#include <stdexcept>

#include "machine/machine.h"
#include "machine/profile.h"
#include "machine/service.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32_testing/temp_machine_dir.h"

namespace machine_testing {
namespace {

// The setup class of the machine's own PCI sound nodes.
constexpr char kMediaClassGuid[] = "{4d36e96c-e325-11ce-bfc1-08002be10318}";

bool SetValue(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    // Bytes are written as given, so callers add the terminating nulls that REG_SZ and
    // REG_MULTI_SZ need.
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

}  // namespace

// The defaults are read when this is made, in the constructor's initializer and before any Reboot
// changes them, so ShutDown can restore them.
struct TestMachine::TempDir {
    win32_testing::TempMachineDir directory;
    machine::ClockMode previousClock = machine::DefaultClockMode();
    machine::CardHosting previousHosting = machine::DefaultCardHosting();
};

std::vector<machine::CardConfig> Cards(std::initializer_list<std::string> presets)
{
    std::vector<machine::CardConfig> cards;
    // Each preset gets the instance of its slot, the count of cards already made: 0 for the first,
    // 1 for the second, and so on.
    for (const std::string& preset : presets) cards.push_back(machine::MakePreset(preset, machine::SlotInstance(cards.size())));
    return cards;
}

TestMachine::TestMachine() : TestMachine({machine::MakePreset("default")}) {}

TestMachine::TestMachine(std::vector<machine::CardConfig> cards, TestMachineOptions options)
    : directory_(std::make_unique<TempDir>()), options_(options)
{
    machine::Profile profile;
    for (auto& card : cards) {
        // Each card is checked only against those accepted before it, so a shared instance is
        // reported at the later card, named by its index, as in "card 1: ...".
        if (const std::string why = machine::ValidateCard(card, profile.cards); !why.empty())
            throw std::invalid_argument("card " + std::to_string(profile.cards.size()) + ": " + why);
        profile.cards.push_back(std::move(card));
    }
    // The profile must be on disk before Reboot, since the boot reads it.
    machine::SaveProfile(Directory(), profile);
    try {
        Reboot();
    } catch (...) {
        // No destructor runs for a half-made machine: leave none behind for the next test.
        ShutDown();
        throw;
    }
}

TestMachine::~TestMachine() { ShutDown(); }

void TestMachine::ShutDown()
{
    // The cards stop before the machine shuts down, and only then are the process defaults
    // restored.
    StopCards();
    machine::ShutDownMachine();
    machine::SetDefaultClockMode(directory_->previousClock);
    machine::SetCardHosting(directory_->previousHosting);
}

const std::filesystem::path& TestMachine::Directory() const noexcept { return directory_->directory.path(); }

std::size_t TestMachine::CardCount() const { return machine_->CardCount(); }

machine::CardDriver& TestMachine::Card(std::size_t index) const { return machine_->Card(index); }

const machine::CardConfig& TestMachine::Config(std::size_t index) const { return machine_->Config(index); }

std::string TestMachine::InterfacePath(std::size_t index) const { return machine::InterfacePath(Config(index)); }

void TestMachine::AddDeviceNode(const std::string& instanceId, const std::vector<std::string>& hardwareIds,
                                const std::string& friendlyName) const
{
    HKEY key = nullptr;
    const std::string path = "SYSTEM\\CurrentControlSet\\Enum\\" + instanceId;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("the device node " + instanceId + " cannot be made");
    std::string ids;
    for (const std::string& id : hardwareIds) ids += id + '\0';
    // REG_MULTI_SZ ends each id with a null and the list with one more, so {"A","B"} becomes
    // "A\0B\0\0".
    ids += '\0';
    // The && chain stops at the first failed write, and the key is closed whether or not writing
    // succeeded, before the throw.
    bool written = SetValue(key, "ClassGUID", REG_SZ, std::string(kMediaClassGuid) + '\0') &&
                   SetValue(key, "HardwareID", REG_MULTI_SZ, ids);
    if (!friendlyName.empty()) written = written && SetValue(key, "FriendlyName", REG_SZ, friendlyName + '\0');
    RegCloseKey(key);
    if (!written) throw std::runtime_error("the values of the device node " + instanceId + " cannot be written");
}

// The cards go: in-process ones with their service, served ones with the machine service
// (which saves their state as it ends), before the directory does.
void TestMachine::StopCards()
{
    service_.reset();
    // The hosting is read before the machine is released, because it decides whether a machine
    // service must be stopped.
    const bool served = machine_ && machine_->Hosting() == machine::CardHosting::Served;
    machine_.reset();
    if (!served) return;
    try {
        machine::StopService(Directory());
    } catch (const machine::ServiceError& error) {
        // A failure is recorded on the test rather than thrown, since this runs from the
        // destructor too.
        ADD_FAILURE() << error.what();
    }
}

void TestMachine::Reboot()
{
    StopCards();
    // The clock mode and hosting are set before RebootMachine so the new machine boots with them.
    machine::SetDefaultClockMode(options_.clock);
    machine::SetCardHosting(options_.hosting);
    machine_ = machine::RebootMachine();
    // Any problem text at all counts as a failed boot; a throw from the constructor is caught
    // there and the machine is shut down.
    if (!machine_->Problems().empty()) throw std::runtime_error(machine_->Problems());
    // Only in-process cards get a CardService here, because served cards have the machine service
    // of the directory.
    if (options_.hosting == machine::CardHosting::InProcess)
        service_ = std::make_unique<machine::CardService>(machine_, machine::ServiceOptions{false, {}});
}

}  // namespace machine_testing
