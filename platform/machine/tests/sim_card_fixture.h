// A test's own machine for the card-driver simulator: cards built in code,
// reached through CreateFileA and DeviceIoControl as a program reaches them.
#pragma once

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/card_config.h"
#include "machine/card_driver.h"
#include "machine/card_driver_hooks.h"
#include "machine/sim_records.h"
#include "win32/device_io.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32_testing/temp_machine_dir.h"
#include "sim_requests.h"

namespace sim_test {

using namespace machine::sim;

// Hands CreateFileA on a card's interface path (any case) to that card.
class CardNamespace final : public win32::DeviceNamespace {
public:
    std::vector<machine::CardDriver*> cards;

    std::shared_ptr<win32::DeviceFile> Open(std::string_view path, DWORD, DWORD, DWORD& error) override
    {
        for (machine::CardDriver* card : cards) {
            const std::string mine = machine::InterfacePath(card->Config());
            if (mine.size() == path.size() &&
                std::equal(mine.begin(), mine.end(), path.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return card->OpenFile(error);
        }
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
};

// Requests go as a program sends them (sim_requests.h).
class SimCardTest : public win32_testing::MachineTest, protected Requests {
protected:
    SimCardTest() { machine::SetDefaultClockMode(machine::ClockMode::Manual); }
    ~SimCardTest() override
    {
        if (installed_) win32::InstallDeviceNamespace(previous_);
    }

    machine::CardDriver& Boot(machine::CardConfig config = machine::MakePreset("default"))
    {
        // The card's interface is registered, as when the machine starts the card: the driver
        // keeps its settings below the interface key and nowhere else.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, machine::DeviceClassesKey(config).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (key != nullptr) RegCloseKey(key);
        cards_.push_back(std::make_unique<machine::CardDriver>(std::move(config)));
        namespace_.cards.push_back(cards_.back().get());
        if (!installed_) previous_ = win32::InstallDeviceNamespace(&namespace_);
        installed_ = true;
        return *cards_.back();
    }
    machine::CardHooks Hooks(std::size_t card = 0) { return machine::Hooks(*cards_.at(card)); }

    HANDLE Open(std::size_t card = 0)
    {
        return CreateFileA(machine::InterfacePath(cards_.at(card)->Config()).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }

private:
    CardNamespace namespace_;
    win32::DeviceNamespace* previous_ = nullptr;
    bool installed_ = false;
    std::vector<std::unique_ptr<machine::CardDriver>> cards_;
};

}  // namespace sim_test
