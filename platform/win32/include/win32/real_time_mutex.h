// A lock that real-time threads share with ordinary ones: the card's clock,
// a stream's worker and the buffer-switch thread take the wait model's lock
// and the card's with every period, while any thread of the program may hold
// them. Its holder runs at the priority of the most urgent thread waiting for
// it (priority inheritance), so that a period never waits behind a thread the
// scheduler has put aside for others. Uncontended, it costs what std::mutex
// does.
#pragma once

#include <pthread.h>

namespace win32 {

class RealTimeMutex {
public:
    RealTimeMutex();
    ~RealTimeMutex();
    RealTimeMutex(const RealTimeMutex&) = delete;
    RealTimeMutex& operator=(const RealTimeMutex&) = delete;

    void lock();
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    pthread_mutex_t mutex_;
};

}  // namespace win32
