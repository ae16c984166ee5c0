// What the card keeps in the registry under its interface's device
// parameters: the "Wave config" value the wave driver reads, and the card's
// settings, loaded at the card driver's first open and saved when they have
// changed, so that the driver finds them when it next starts.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "machine/card_config.h"
#include "machine/sim_records.h"
#include "machine/sim_state.h"

namespace machine::sim {

// Loading runs under the card's lock; saving writes the registry outside it, one save
// at a time, so that the card's clock never waits for the hive.
class StoredState {
public:
    // The saved state, read the first time (and again after Forget); a card never opened
    // before keeps what it has.
    void LoadOnce(const CardConfig& card, MixerState& mixer, CardSettings& settings);
    // Whether the state was loaded and differs from what the registry holds as far as
    // this driver knows: only then is there anything to save.
    bool Unsaved(const MixerState& mixer, const CardSettings& settings) const;
    // Writes the state. Only below the card's interface key: a removed card's state is
    // dropped, so that the card starts clean when it is found again.
    void Save(const CardConfig& card, const MixerState& mixer, const CardSettings& settings);
    // As in a new driver: the next LoadOnce reads again.
    void Forget() noexcept { loaded_ = false; }

    // "Wave config", written at once (where the card's interface key exists).
    static void WriteWaveConfig(const CardConfig& card, const WaveConfigRecord& record);
    // Every key and value the card owns in the registry, one per line.
    static std::string Dump(const CardConfig& card);

private:
    bool loaded_ = false;  // under the card's lock
    mutable std::mutex lock_;
    std::optional<std::pair<MixerState, CardSettings>> persisted_;  // under lock_
};

}  // namespace machine::sim
