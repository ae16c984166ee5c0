/*
 * Gives each AsioHostCallbacks object one of eight process-wide slots, so that the plain-function
 * ASIO callbacks can find it, and records every switch, rate change and message into storage
 * reserved at construction. A switch reads its timing and thread state without the lock. It may
 * then park under lock_ on a hold set by HoldNextSwitch. It writes and checks the buffers outside
 * the lock, then appends its record and notifies changed_, which every waiting method waits on.
 * Attach must run before start: from then on the buffer lists and frame counters belong to the
 * switches, unlocked. Messages are answered from the options and only set counters or flags that
 * the host's thread reads later.
 */
#include "hosts/asio_callbacks.h"

#include <sched.h>

#include <array>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <utility>

#include <windows.h>

#include "win32/thread_probe.h"

namespace hosts {
namespace {

// Bounds how many AsioHostCallbacks objects may be alive at once; the ninth constructor throws.
constexpr std::size_t kSlots = 8;

// The callbacks are plain functions: each slot's find their object here.
std::array<std::atomic<AsioHostCallbacks*>, kSlots> g_Slots{};

}  // namespace

// Each instantiation is a separate set of static functions bound to g_Slots[Slot], so every slot
// has its own table and up to eight objects can be live with distinct callbacks.
template <std::size_t Slot>
struct SlotCallbacks {
    // Acquire pairs with the acq_rel exchange in the constructor, so a callback sees the reserved
    // storage and options of the object that claimed the slot.
    static AsioHostCallbacks& Host() { return *g_Slots[Slot].load(std::memory_order_acquire); }
    static void BufferSwitch(LONG index, ASIOBool directProcess) { Host().OnSwitch(index, directProcess, nullptr); }
    // Hands the driver back the same ASIOTime it passed in.
    static ASIOTime* BufferSwitchTimeInfo(ASIOTime* time, LONG index, ASIOBool directProcess)
    {
        Host().OnSwitch(index, directProcess, time);
        return time;
    }
    static void SampleRateDidChange(ASIOSampleRate rate) { Host().OnRateChange(rate); }
    static LONG AsioMessage(LONG selector, LONG value, void*, double*) { return Host().OnMessage(selector, value); }
    // The order follows the fields of ASIOCallbacks: bufferSwitch, sampleRateDidChange,
    // asioMessage, bufferSwitchTimeInfo.
    static constexpr ASIOCallbacks kTable = {&BufferSwitch, &SampleRateDidChange, &AsioMessage, &BufferSwitchTimeInfo};
};

namespace {

// Expands the pack 0..7 at compile time, so kTables[n] is exactly the table of SlotCallbacks<n>.
template <std::size_t... Slot>
constexpr std::array<ASIOCallbacks, kSlots> MakeTables(std::index_sequence<Slot...>)
{
    return {SlotCallbacks<Slot>::kTable...};
}
constexpr std::array<ASIOCallbacks, kSlots> kTables = MakeTables(std::make_index_sequence<kSlots>());

// Example: hi 1 and lo 5 give 4294967301.
std::uint64_t Join(DWORD hi, DWORD lo) { return (static_cast<std::uint64_t>(hi) << 32) | lo; }

}  // namespace

// Example: output 0 at frame 3 is 0x01000000 + 3 * 256 = 0x01000300; output 1 at frame 0 is
// 0x02000000. The product wraps in 32 bits.
std::int32_t OutputRamp(std::size_t output, std::uint64_t frame)
{
    // A step of 256 a frame on top of each output's own offset.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(output + 1) * 0x01000000u +
                                     static_cast<std::uint32_t>(frame) * 256u);
}

// slot_ starts at kSlots, meaning no slot yet. Both vectors are reserved before the object is
// published, so that no switch or message ever reallocates them.
AsioHostCallbacks::AsioHostCallbacks(AsioStreamOptions options)
    : options_(std::move(options)), hostThread_(GetCurrentThreadId()), slot_(kSlots)
{
    if (options_.noteWakes) win32::StartWaitProbe();
    records_.reserve(options_.switchCapacity);
    messages_.reserve(options_.messageCapacity);
    // The compare-exchange claims the first empty slot, so two constructors on different threads
    // can never take the same one.
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        AsioHostCallbacks* none = nullptr;
        if (g_Slots[slot].compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
            slot_ = slot;
            table_ = kTables[slot];
            return;
        }
    }
    throw std::runtime_error("every slot of ASIO host callbacks is taken");
}

// Frees the slot for a later object; by then the driver must no longer call this table.
AsioHostCallbacks::~AsioHostCallbacks() { g_Slots[slot_].store(nullptr, std::memory_order_release); }

// Keeps the driver's order within each direction, so an output's position among the outputs is the
// index it gets in OutputRamp. Must run before start, because the switches read these fields
// without the lock.
void AsioHostCallbacks::Attach(std::span<const ASIOBufferInfo> buffers, LONG bufferSize)
{
    outputs_.clear();
    inputs_.clear();
    for (const ASIOBufferInfo& info : buffers) (info.isInput ? inputs_ : outputs_).push_back(info);
    bufferSize_ = bufferSize;
}

// Entry time and thread state are taken before the lock, so lock contention never shifts the noted
// entry.
void AsioHostCallbacks::OnSwitch(LONG index, ASIOBool directProcess, ASIOTime* time)
{
    AsioSwitchRecord record;
    LARGE_INTEGER entered;
    QueryPerformanceCounter(&entered);
    record.entered = entered.QuadPart;
    record.thread = GetCurrentThreadId();
    record.priority = GetThreadPriority(GetCurrentThread());
    record.scheduler = sched_getscheduler(0);
    record.index = index;
    record.directProcess = directProcess;
    win32::ThreadWaits waits;
    // Without noteWakes, or when the probe does not know the thread, the wake fields stay 0, which
    // FindLateHalves reads as not noted.
    if (options_.noteWakes && win32::ProbeThread(record.thread, &waits)) {
        record.dueAt = waits.dueAt;
        record.setAt = waits.setAt;
        record.wokeAt = waits.leftAt;
        record.clockLateness = waits.lateness;
    }
    if (time) {
        record.timeInfo = true;
        // setSampleRate changes the flags on the host's thread meanwhile.
        record.flags = std::atomic_ref<DWORD>(time->timeInfo.flags).load(std::memory_order_relaxed);
        record.samplePosition = Join(time->timeInfo.samplePosition.hi, time->timeInfo.samplePosition.lo);
        record.systemTime = Join(time->timeInfo.systemTime.hi, time->timeInfo.systemTime.lo);
    }

    std::unique_lock lock(lock_);
    record.resyncsBefore = resyncs_;
    // HoldHere waits on changed_ with this lock, releasing it while parked.
    if (holdNext_) HoldHere(lock);
    // Unlocked before the buffer work, so the host's queries and ReleaseHold are never blocked by
    // it.
    lock.unlock();

    if (index == 0 || index == 1) {
        // start's pre-fills come on the host's thread; the card records from its start on.
        const bool preFill = record.thread == hostThread_;
        // Example: the two pre-fills on the host's thread set inputFrame_ to 0, so the driver's
        // first switch checks its inputs against frames 0 to size-1.
        if (preFill) inputFrame_ = 0;
        WriteOutputs(index);
        if (!preFill && options_.inputRamp) record.inputErrors = CheckInputs(index);
    }

    LARGE_INTEGER returned;
    QueryPerformanceCounter(&returned);
    record.returned = returned.QuadPart;
    lock.lock();
    // Records beyond the reserved capacity are dropped, while switches_ still counts every switch.
    if (records_.size() < records_.capacity()) records_.push_back(record);
    ++switches_;
    changed_.notify_all();
}

// Runs with lock_ held. held_ stays true until the next HoldNextSwitch, so WaitUntilHeld succeeds
// even after the switch has gone on. Without a time the switch waits until ReleaseHold clears
// holding_.
void AsioHostCallbacks::HoldHere(std::unique_lock<std::mutex>& lock)
{
    holdNext_ = false;
    held_ = true;
    holding_ = true;
    changed_.notify_all();
    const auto released = [this] { return !holding_; };
    if (holdFor_)
        changed_.wait_for(lock, std::chrono::milliseconds(*holdFor_), released);
    else
        changed_.wait(lock, released);
    // Needed after a timed hold ends, when ReleaseHold never ran.
    holding_ = false;
}

// Treats every buffer as 32-bit samples. outputFrame_ advances on each call, pre-fills included.
// Example: with size 256 the pre-fills write frames 0-255 and 256-511.
void AsioHostCallbacks::WriteOutputs(LONG index)
{
    for (std::size_t output = 0; output < outputs_.size(); ++output) {
        auto* half = static_cast<std::int32_t*>(outputs_[output].buffers[index]);
        for (LONG f = 0; f < bufferSize_; ++f) half[f] = OutputRamp(output, outputFrame_ + f);
    }
    outputFrame_ += static_cast<std::uint64_t>(bufferSize_);
}

// Counts every mismatching sample across all inputs. Example: step 4 at frame 5 expects 20.
std::size_t AsioHostCallbacks::CheckInputs(LONG index)
{
    const auto step = static_cast<std::uint32_t>(*options_.inputRamp);
    std::size_t errors = 0;
    for (const ASIOBufferInfo& input : inputs_) {
        const auto* half = static_cast<const std::int32_t*>(input.buffers[index]);
        for (LONG f = 0; f < bufferSize_; ++f) {
            const auto expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(inputFrame_ + f) * step);
            if (half[f] != expected) ++errors;
        }
    }
    inputFrame_ += static_cast<std::uint64_t>(bufferSize_);
    return errors;
}

void AsioHostCallbacks::OnRateChange(ASIOSampleRate rate)
{
    std::lock_guard guard(lock_);
    rates_.push_back(rate);
}

// The control-panel flag is read before the lock. Past messageCapacity a message is still answered
// but not recorded.
LONG AsioHostCallbacks::OnMessage(LONG selector, LONG value)
{
    const AsioMessageRecord record{selector, value, GetCurrentThreadId(), inControlPanel_.load()};
    {
        std::lock_guard guard(lock_);
        if (messages_.size() < messages_.capacity()) messages_.push_back(record);
    }
    return Answer(selector, value);
}

LONG AsioHostCallbacks::Answer(LONG selector, LONG value)
{
    switch (selector) {
    // Reports support only for the four selectors this switch handles.
    case kAsioSelectorSupported:
        return value == kAsioSelectorSupported || value == kAsioResetRequest || value == kAsioResyncRequest ||
                       value == kAsioSupportsTimeInfo
                   ? 1
                   : 0;
    case kAsioSupportsTimeInfo:
        return options_.supportsTimeInfo;
    case kAsioResetRequest: {
        // Only noted: the host's thread may be inside the driver now.
        std::lock_guard guard(lock_);
        reset_ = true;
        return 1;
    }
    // A later switch copies this count into its resyncsBefore.
    case kAsioResyncRequest: {
        std::lock_guard guard(lock_);
        ++resyncs_;
        return 1;
    }
    default:
        return 0;
    }
}

// Counts returned switches, the pre-fills and unrecorded ones included.
bool AsioHostCallbacks::WaitForSwitches(std::size_t count, DWORD milliseconds) const
{
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return switches_ >= count; });
}

std::size_t AsioHostCallbacks::SwitchCount() const
{
    std::lock_guard guard(lock_);
    return switches_;
}

std::vector<AsioSwitchRecord> AsioHostCallbacks::Switches() const
{
    std::lock_guard guard(lock_);
    return records_;
}

// Clearing held_ makes WaitUntilHeld wait for this new hold rather than an earlier one.
void AsioHostCallbacks::HoldNextSwitch(std::optional<DWORD> milliseconds)
{
    std::lock_guard guard(lock_);
    holdNext_ = true;
    holdFor_ = milliseconds;
    held_ = false;
}

bool AsioHostCallbacks::WaitUntilHeld(DWORD milliseconds) const
{
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return held_; });
}

bool AsioHostCallbacks::Holding() const
{
    std::lock_guard guard(lock_);
    return holding_;
}

// Clearing holdNext_ cancels a hold not yet begun; clearing holding_ wakes a parked switch. The
// notify comes after the lock is released.
void AsioHostCallbacks::ReleaseHold()
{
    {
        std::lock_guard guard(lock_);
        holdNext_ = false;
        holding_ = false;
    }
    changed_.notify_all();
}

unsigned AsioHostCallbacks::ResyncRequests() const
{
    std::lock_guard guard(lock_);
    return resyncs_;
}

bool AsioHostCallbacks::ResetRequested() const
{
    std::lock_guard guard(lock_);
    return reset_;
}

// Clears the request under the lock and tells whether it was set, so each request is taken once.
bool AsioHostCallbacks::TakeResetRequest()
{
    std::lock_guard guard(lock_);
    return std::exchange(reset_, false);
}

std::vector<ASIOSampleRate> AsioHostCallbacks::RateChanges() const
{
    std::lock_guard guard(lock_);
    return rates_;
}

std::vector<AsioMessageRecord> AsioHostCallbacks::Messages() const
{
    std::lock_guard guard(lock_);
    return messages_;
}

}  // namespace hosts
