// The machine of this process: its cards, the way to their drivers, and the
// device tree they sit in.
#include "machine/machine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "common/reg_key.h"
#include "common/text.h"
#include "machine/profile.h"
#include "served/service_link.h"
#include "tree/device_tree.h"
#include "tree/names.h"
#include "win32/errors.h"
#include "win32/machine_dir.h"

namespace machine {
namespace {

// An open file of a card, holding the machine it came from so that the card
// driver outlives every file of it, also across a reboot of the machine.
class MachineFile final : public win32::DeviceFile {
public:
    MachineFile(std::shared_ptr<Machine> machine, std::shared_ptr<win32::DeviceFile> file)
        : machine_(std::move(machine)), file_(std::move(file))
    {
    }
    BOOL Control(DWORD code, std::span<BYTE> buffer, DWORD inSize, DWORD outSize, DWORD& returned) override
    {
        return file_->Control(code, buffer, inSize, outSize, returned);
    }
    void Cleanup() override { file_->Cleanup(); }

private:
    std::shared_ptr<Machine> machine_;
    std::shared_ptr<win32::DeviceFile> file_;
};

std::atomic<CardHosting> defaultHosting{CardHosting::Served};

std::mutex currentLock;
std::shared_ptr<Machine> current;

// The profile's cards that can be kept, with a line in `problems` for each one that cannot.
std::vector<CardConfig> AcceptedCards(const std::filesystem::path& directory, std::string& problems)
{
    Profile profile;
    try {
        if (auto loaded = LoadProfile(directory)) {
            profile = std::move(*loaded);
        } else {
            profile = DefaultProfile();
            SaveProfile(directory, profile);
        }
    } catch (const ProfileError& error) {
        // The file is left as it is for the user to mend; the machine has no cards meanwhile.
        problems = std::string("the machine profile cannot be used: ") + error.what();
        return {};
    }
    std::vector<CardConfig> accepted;
    for (CardConfig& card : profile.cards) {
        if (const std::string why = ValidateCard(card, accepted); !why.empty()) {
            // Built in steps: one expression of temporaries trips a false overlap warning at -O3.
            if (!problems.empty()) problems += '\n';
            problems += "card ";
            problems += card.instance;
            problems += ": ";
            problems += why;
            continue;
        }
        accepted.push_back(std::move(card));
    }
    return accepted;
}

}  // namespace

void SetCardHosting(CardHosting hosting) { defaultHosting = hosting; }
CardHosting DefaultCardHosting() { return defaultHosting; }

std::string DeviceInstanceId(const CardConfig& card)
{
    const std::string hardwareId = HardwareId(card);
    return hardwareId + "\\" + card.instance;
}

Machine::Machine(std::filesystem::path directory, CardHosting hosting)
    : directory_(std::move(directory)), hosting_(hosting)
{
    if (hosting_ == CardHosting::Served) link_ = std::make_shared<served::ServiceLink>(directory_);
}

Machine::~Machine() = default;

std::shared_ptr<Machine> Machine::Boot(const std::filesystem::path& directory, BootOptions options)
{
    std::shared_ptr<Machine> machine(new Machine(directory, options.hosting));
    // A directory that cannot hold the machine (reported once by the check) has no cards.
    if (!win32::MachineDirectoryUsable(directory)) {
        machine->problems_ = win32::MachineDirectoryProblem(directory);
        return machine;
    }
    machine->AddCards(AcceptedCards(directory, machine->problems_));
    if (options.layDeviceTree) machine->LayDeviceTree();
    if (!machine->problems_.empty())
        std::fprintf(stderr, "zavo machine %s: %s\n", directory.string().c_str(), machine->problems_.c_str());
    return machine;
}

void Machine::AddCards(std::vector<CardConfig> cards)
{
    for (CardConfig& card : cards) {
        Slot slot;
        slot.path = InterfacePath(card);
        slot.instanceId = DeviceInstanceId(card);
        if (hosting_ == CardHosting::InProcess) slot.driver = std::make_shared<CardDriver>(card);
        slot.config = std::move(card);
        cards_.push_back(std::move(slot));
    }
}

void Machine::TakeProfile()
{
    if (hosting_ != CardHosting::InProcess) throw std::logic_error("a served machine has no cards of its own");
    std::string problems;
    std::vector<CardConfig> wanted = AcceptedCards(directory_, problems);
    std::unique_lock guard(slotsLock_);
    std::vector<Slot> kept;
    std::vector<CardConfig> added;
    for (CardConfig& card : wanted) {
        const auto same = std::find_if(cards_.begin(), cards_.end(), [&](const Slot& slot) { return slot.config == card; });
        if (same != cards_.end()) kept.push_back(std::move(*same));
        else added.push_back(std::move(card));
    }
    // Cards that went stop here; their open files fail from now on.
    cards_ = std::move(kept);
    AddCards(std::move(added));
    problems_ = std::move(problems);
}

// A registry without a device tree gets every node of the machine; one with a tree
// gets the nodes of present hardware that are missing (found again at start-up, as
// after a removal), while nodes of absent hardware that were removed stay removed.
void Machine::LayDeviceTree()
{
    const bool fresh = !KeyExists(tree::kEnumRoot);
    bool written = true;
    for (const tree::DeviceNode& node : tree::OtherHardware())
        if (fresh || (node.present && !tree::NodeExists(node.instanceId))) written = tree::WriteNode(node) && written;
    for (const Slot& slot : cards_) {
        if (fresh || (slot.config.present && !tree::NodeExists(slot.instanceId))) {
            written = tree::WriteNode(tree::CardNode(slot.config)) && written;
            written = tree::WriteCardInterface(slot.config) && written;
        } else if (slot.config.present && !tree::CardInterfaceRegistered(slot.config)) {
            // A running card's driver registers its interface again, whatever befell the keys.
            written = tree::RegisterCardInterface(slot.config) && written;
        }
    }
    // Interfaces of cards the profile no longer lists are left unlinked too.
    tree::UpdateLinked([this](std::string_view instanceId) { return HasCard(instanceId) && IsPresent(instanceId); });
    if (!written) problems_ += std::string(problems_.empty() ? "" : "\n") + "the device tree could not be written";
}

std::size_t Machine::CardCount() const
{
    std::shared_lock guard(slotsLock_);
    return cards_.size();
}

const CardConfig& Machine::Config(std::size_t index) const
{
    std::shared_lock guard(slotsLock_);
    return cards_.at(index).config;
}

CardDriver& Machine::Card(std::size_t index) const
{
    std::shared_lock guard(slotsLock_);
    if (!cards_.at(index).driver) throw std::logic_error("the machine's cards run in the machine service");
    return *cards_[index].driver;
}

std::vector<HostedCard> Machine::HostedCards() const
{
    std::shared_lock guard(slotsLock_);
    std::vector<HostedCard> cards;
    for (const Slot& slot : cards_)
        if (slot.driver) cards.push_back({slot.config, slot.path, slot.driver});
    return cards;
}

const Machine::Slot* Machine::FindByPath(std::string_view path) const noexcept
{
    for (const Slot& slot : cards_)
        if (SameText(slot.path, path)) return &slot;
    return nullptr;
}

const Machine::Slot* Machine::FindByInstanceId(std::string_view instanceId) const noexcept
{
    for (const Slot& slot : cards_)
        if (SameText(slot.instanceId, instanceId)) return &slot;
    return nullptr;
}

bool Machine::HasCard(std::string_view instanceId) const
{
    std::shared_lock guard(slotsLock_);
    return FindByInstanceId(instanceId) != nullptr;
}

bool Machine::IsPresent(std::string_view instanceId) const
{
    {
        std::shared_lock guard(slotsLock_);
        if (const Slot* slot = FindByInstanceId(instanceId)) return slot->config.present;
    }
    for (const tree::DeviceNode& node : tree::OtherHardware())
        if (SameText(node.instanceId, instanceId)) return node.present;
    return false;
}

std::shared_ptr<win32::DeviceFile> Machine::OpenFile(std::string_view path, DWORD& error)
{
    return OpenCardFile(path, error).file;
}

CardFile Machine::OpenCardFile(std::string_view path, DWORD& error)
{
    std::shared_ptr<CardDriver> driver;
    std::string instanceId;
    {
        std::shared_lock guard(slotsLock_);
        const Slot* slot = FindByPath(path);
        if (slot == nullptr) {
            error = ERROR_FILE_NOT_FOUND;
            return {};
        }
        driver = slot->driver;
        instanceId = slot->instanceId;
    }
    if (link_) {
        // The service looks at the device node itself: it may have been removed or laid since.
        auto file = link_->Open(path, error);
        return {file ? std::make_shared<MachineFile>(shared_from_this(), std::move(file)) : nullptr, 0};
    }
    if (!tree::NodeExists(instanceId)) {  // removed: no driver answers until the next start
        error = ERROR_FILE_NOT_FOUND;
        return {};
    }
    std::uint64_t id = 0;
    auto file = driver->OpenFile(error, &id);
    if (!file) return {};
    return {std::make_shared<MachineFile>(shared_from_this(), std::move(file)), id};
}

BOOL Machine::Restart(std::string_view instanceId, DWORD& error)
{
    std::shared_ptr<CardDriver> driver;
    {
        std::shared_lock guard(slotsLock_);
        const Slot* slot = FindByInstanceId(instanceId);
        if (slot == nullptr) {
            // Other hardware restarts without anything to show for it; absent hardware cannot.
            guard.unlock();
            if (IsPresent(instanceId)) return TRUE;
            error = ERROR_DEVICE_IN_USE;
            return FALSE;
        }
        driver = slot->driver;
    }
    if (link_) return link_->Restart(instanceId, error);
    return driver->Restart(error);
}

std::shared_ptr<Machine> CurrentMachine()
{
    const auto directory = win32::MachineDirectory();
    std::lock_guard guard(currentLock);
    if (!current || current->Directory() != directory) current = Machine::Boot(directory);
    return current;
}

std::shared_ptr<Machine> RebootMachine()
{
    const auto directory = win32::MachineDirectory();
    std::lock_guard guard(currentLock);
    current.reset();  // the old cards go first, saving what they keep
    current = Machine::Boot(directory);
    return current;
}

void ShutDownMachine()
{
    std::shared_ptr<Machine> old;
    std::lock_guard guard(currentLock);
    old.swap(current);
}

}  // namespace machine
