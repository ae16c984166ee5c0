// The families' hardware-ID tables held against the machine's presets: a
// card of every preset is matched by its model's family and by no other,
// and every prefix of a family is the start of a preset's hardware ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "hardware_id_table.h"
#include "machine/card_config.h"

namespace purgelet_tests {
namespace {

// The families the command line names, with their models by the family code
// the presets give them.
struct Family {
    const char* key;
    std::initializer_list<std::uint16_t> models;
};

const Family kFamilies[] = {
    {"zavo24", {0x10, 0x20, 0x30, 0x50, 0x60, 0x70, 0x80, 0x100}},
    {"dazarorora", {0xC0}},
    {"tarnex", {0x90, 0xA0, 0xB0}},
};

TEST(HardwareIdTables, EveryPresetsCardIsMatchedByItsModelsFamilyAlone)
{
    for (const std::string& preset : machine::PresetNames()) {
        SCOPED_TRACE(preset);
        const machine::CardConfig card = machine::MakePreset(preset);
        const std::string hardwareId = machine::HardwareId(card);
        for (const Family& family : kFamilies) {
            SCOPED_TRACE(family.key);
            const bool ofFamily = std::ranges::count(family.models, card.family) != 0;
            EXPECT_EQ(HardwareIdTable::forFamily(family.key).matches(hardwareId.c_str()), ofFamily) << hardwareId;
        }
    }
}

TEST(HardwareIdTables, EveryPrefixIsTheStartOfAPresetsHardwareIdOfItsFamily)
{
    std::vector<machine::CardConfig> cards;
    for (const std::string& preset : machine::PresetNames()) cards.push_back(machine::MakePreset(preset));
    for (const Family& family : kFamilies) {
        const HardwareIdTable table = HardwareIdTable::forFamily(family.key);
        EXPECT_EQ(table.count, static_cast<std::int32_t>(family.models.size())) << family.key;
        for (std::int32_t i = 0; i < table.count; ++i) {
            SCOPED_TRACE(table.prefixes[i]);
            EXPECT_TRUE(std::ranges::any_of(cards, [&](const machine::CardConfig& card) {
                return std::ranges::count(family.models, card.family) != 0 &&
                       machine::HardwareId(card).starts_with(table.prefixes[i]);
            }));
        }
    }
}

}  // namespace
}  // namespace purgelet_tests
