// The card models the driver serves, held against the machine's presets: a
// card of every preset is the driver's when its model is one of the family,
// as the interface key the card driver gives it names the model, and every
// model of the driver's table is a preset's.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "card_models.h"
#include "machine/card_config.h"

namespace {

// The family's models, by the family code the presets give them.
constexpr std::uint16_t kFamilyModels[] = {0x10, 0x20, 0x30, 0x50, 0x60, 0x70, 0x80, 0x100};

// The interface key's name up to and with the subsystem, in capitals: the
// driver compares key names ignoring case.
std::string DevicePathOf(const machine::CardConfig& card)
{
    std::string path = machine::InterfaceSubkeyName(card).substr(0, DEVICE_PATH_LENGTH);
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return path;
}

bool InDriversTable(const std::string& path)
{
    return std::ranges::any_of(DEVICE_PATHS, [&](const char* entry) { return path == entry; });
}

TEST(CardModels, EveryPresetsCardIsTheDriversExactlyWhenItsModelIsTheFamilys)
{
    for (const std::string& preset : machine::PresetNames()) {
        SCOPED_TRACE(preset);
        const machine::CardConfig card = machine::MakePreset(preset);
        const bool family = std::ranges::count(kFamilyModels, card.family) != 0;
        EXPECT_EQ(InDriversTable(DevicePathOf(card)), family) << DevicePathOf(card);
    }
}

TEST(CardModels, EveryModelOfTheDriversTableIsAPresets)
{
    const std::vector<std::string> presets = machine::PresetNames();
    for (const char* entry : DEVICE_PATHS) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(std::ranges::any_of(presets, [&](const std::string& preset) {
            return DevicePathOf(machine::MakePreset(preset)) == entry;
        }));
    }
}

}  // namespace
