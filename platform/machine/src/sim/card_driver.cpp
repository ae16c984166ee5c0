// One card's driver: its open files, the restart, and the door every request
// comes through (the log and the faults a test asked for).
#include "machine/card_driver.h"

#include <atomic>
#include <optional>
#include <utility>

#include "card_impl.h"
#include "sim_file.h"
#include "win32/errors.h"

namespace machine {
namespace {

// The clock mode new cards start in, and the one Reset brings back; it is atomic since any thread
// may set it.
std::atomic<ClockMode> defaultClockMode{ClockMode::RealTime};

}  // namespace

void SetDefaultClockMode(ClockMode mode) { defaultClockMode = mode; }
ClockMode DefaultClockMode() { return defaultClockMode; }

// Each public CardDriver method forwards to Impl.
CardDriver::CardDriver(CardConfig config) : impl_(std::make_unique<Impl>(std::move(config)))
{
}
CardDriver::~CardDriver() = default;

const CardConfig& CardDriver::Config() const noexcept { return impl_->Config(); }
std::shared_ptr<win32::DeviceFile> CardDriver::OpenFile(DWORD& error, std::uint64_t* id)
{
    return impl_->OpenFile(error, id);
}
BOOL CardDriver::Restart(DWORD& error) { return impl_->Restart(error); }
void CardDriver::SaveState() { impl_->SaveState(); }

// The member order matters: config_ is built before the mixer and settings defaults that read it,
// and mutex_ before the clock that keeps a reference to it.
CardDriver::Impl::Impl(CardConfig config)
    : original_(std::move(config)),
      config_(original_),
      mixer_(sim::MixerState::Defaults(config_)),
      settings_(sim::CardSettings::Defaults(config_)),
      audio_(config_),
      clock_(mutex_, DefaultClockMode()),
      gate_(std::make_shared<Gate>())
{
    // Open files reach the card only through this pointer, which the destructor clears.
    gate_->card = this;
}

CardDriver::Impl::~Impl()
{
    // No request reaches the card from now on, and no tick: only then does its state go.
    {
        // The exclusive lock waits out anyone holding the gate and then cuts files off; the clock
        // is stopped next, so no tick touches members being destroyed.
        std::unique_lock guard(gate_->lock);
        gate_->card = nullptr;
    }
    clock_.Stop();
}

std::shared_ptr<win32::DeviceFile> CardDriver::Impl::OpenFile(DWORD& error, std::uint64_t* id)
{
    std::lock_guard guard(mutex_);
    // An absent card refuses opens with ERROR_FILE_NOT_FOUND.
    if (!config_.present) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // Stored state is loaded on the first open only.
    stored_.LoadOnce(config_, mixer_, settings_);
    const std::uint64_t file = files_.Open();
    if (id != nullptr) *id = file;
    // The file holds the gate, not the card, so it may outlive the card safely.
    return std::make_shared<sim::SimFile>(gate_, file);
}

void CardDriver::Impl::Cleanup(std::uint64_t file)
{
    {
        std::lock_guard guard(mutex_);
        // An unknown or already closed file is ignored. Its mixer sessions and transports end
        // first, and Close reports true only for the last open file.
        if (!files_.IsOpen(file)) return;
        sessions_.CloseFile(file);
        transports_.CloseFile(file, files_);
        if (!files_.Close(file)) return;
    }
    // Called after mutex_ is released, because SaveState takes saving_ before the card's lock.
    SaveState();  // the last file: what the programs set is kept
}

void CardDriver::Impl::SaveState()
{
    // The state is copied under the card's lock and written after it is released, so the clock
    // thread is never held up by a registry write. Nothing is written when nothing changed.
    std::lock_guard saving(saving_);
    std::unique_lock lock(mutex_);
    if (!stored_.Unsaved(mixer_, settings_)) return;
    const CardConfig config = config_;
    const sim::MixerState mixer = mixer_;
    const sim::CardSettings settings = settings_;
    lock.unlock();
    stored_.Save(config, mixer, settings);
}

BOOL CardDriver::Impl::Restart(DWORD& error)
{
    {
        std::lock_guard guard(mutex_);
        // A restart is refused while any file is open, the card is absent, or a test has armed
        // refuseRestart.
        if (!files_.Empty() || !config_.present || faults_.refuseRestart) {
            error = ERROR_DEVICE_IN_USE;
            return FALSE;
        }
        stored_.LoadOnce(config_, mixer_, settings_);  // the restart starts from what was kept
        // The stored wave config takes effect and the pending name applies. The config stays
        // marked pending only if a test asked for that.
        settings_.effectiveWaveConfig = settings_.storedWaveConfig;
        settings_.waveConfigInEffect = !faults_.restartLeavesConfigPending;
        settings_.name = settings_.pendingName;
    }
    SaveState();
    return TRUE;
}

void CardDriver::Impl::SetDriverError(bool on, std::string text)
{
    // Sets or clears the top bit and keeps the rest: with a mask of 0x3, on gives 0x80000003 and
    // off gives 0x3 again.
    config_.clockMask = on ? config_.clockMask | 0x80000000u : config_.clockMask & 0x7FFFFFFFu;
    config_.driverErrorText = std::move(text);
}

void CardDriver::Impl::Reset()
{
    // Sessions and transports end, but the open files stay open.
    sessions_.CloseAll();
    transports_.CloseAll(files_);
    config_ = original_;
    mixer_ = sim::MixerState::Defaults(config_);
    settings_ = sim::CardSettings::Defaults(config_);
    faults_ = {};
    log_ = {};
    // Cookies start again from kFirstCookie.
    nextCookie_ = kFirstCookie;
    audio_.Reset();
    clock_.SetMode(DefaultClockMode());
    // Wakes a waiting clock thread so it runs again once the mode is back to real time.
    if (clock_.Mode() == ClockMode::RealTime && clock_.Started()) clock_.Wake();
}

bool CardDriver::Impl::ForgetState()
{
    // Refused while any file is open.
    if (!files_.Empty()) return false;
    stored_.Forget();
    mixer_ = sim::MixerState::Defaults(config_);
    settings_ = sim::CardSettings::Defaults(config_);
    return true;
}

BOOL CardDriver::Impl::Control(std::uint64_t file, DWORD code, std::span<BYTE> buffer, DWORD inSize,
                               DWORD outSize, DWORD& returned)
{
    std::unique_lock lock(mutex_);
    RequestRecord record;
    record.file = file;
    record.code = code;
    record.inSize = inSize;
    record.outSize = outSize;
    // Only the bytes the buffer holds are logged, even when inSize claims more.
    record.input.assign(buffer.begin(), buffer.begin() + std::min<std::size_t>(inSize, buffer.size()));

    sim::Outcome outcome;
    // A bad handle or an absent card fails first, so an armed failure is used up only by a request
    // that would otherwise be dispatched.
    if (!files_.IsOpen(file) || !config_.present) {
        outcome = sim::Outcome::Fail(ERROR_INVALID_HANDLE);
    } else if (const std::optional<DWORD> injected = faults_.TakeFailure(code, outSize)) {
        outcome = sim::Outcome::Fail(*injected);
    } else {
        outcome = Dispatch({file, code, buffer, inSize, outSize});
    }
    record.result = outcome.ok;
    record.error = outcome.ok ? 0 : outcome.error;
    // A failed request is logged as returning 0 bytes.
    record.returned = outcome.ok ? outcome.returned : 0;
    log_.Add(std::move(record));
    std::optional<std::pair<CardConfig, sim::WaveConfigRecord>> waveConfig;
    // The pending record is taken and cleared in one step, so each write happens once.
    if (waveConfigToWrite_) waveConfig.emplace(config_, *std::exchange(waveConfigToWrite_, std::nullopt));
    lock.unlock();
    // The registry is written outside the card's lock, which the clock takes every period;
    // one write at a time, as the saves.
    if (waveConfig) {
        // saving_ is taken only after the card's lock is released, so the order of the two locks
        // stays the same as in SaveState.
        std::lock_guard saving(saving_);
        sim::StoredState::WriteWaveConfig(waveConfig->first, waveConfig->second);
    }

    returned = outcome.ok ? outcome.returned : 0;
    if (!outcome.ok) SetLastError(outcome.error);
    return outcome.ok ? TRUE : FALSE;
}

namespace sim {

std::optional<DWORD> Faults::TakeFailure(DWORD code, DWORD outSize)
{
    // One armed for this output size is the more particular, so it goes first.
    for (const std::optional<DWORD> size : {std::optional<DWORD>(outSize), std::optional<DWORD>()}) {
        const auto armed = failNext.find({code, size});
        // Spent entries stay in the map with a count of 0 and are skipped.
        if (armed == failNext.end() || armed->second.count == 0) continue;
        --armed->second.count;
        return armed->second.error;
    }
    return std::nullopt;
}

void RequestLog::Add(RequestRecord record)
{
    ++counts[record.code];
    records.push_back(std::move(record));
    // Only the newest 4096 records are kept, while the counts go on counting every request.
    if (records.size() > kKept) records.pop_front();
}

}  // namespace sim
}  // namespace machine
