// The priority-inheriting lock.
#include "win32/real_time_mutex.h"

#include <system_error>

namespace win32 {

RealTimeMutex::RealTimeMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // A system without inheritance still gets a lock.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    int error = pthread_mutex_init(&mutex_, &attributes);
    if (error != 0) {
        // When the init with inheritance fails, it is retried without a protocol. So the
        // constructor throws only when even a plain mutex cannot be made, and it destroys the
        // attributes before throwing.
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        error = pthread_mutex_init(&mutex_, &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
    if (error != 0) throw std::system_error(error, std::generic_category(), "pthread_mutex_init");
}

RealTimeMutex::~RealTimeMutex() { pthread_mutex_destroy(&mutex_); }

void RealTimeMutex::lock()
{
    // Only lock reports failure, by throwing. try_lock reports just a bool, and unlock reports
    // nothing.
    if (const int error = pthread_mutex_lock(&mutex_); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_mutex_lock");
}

bool RealTimeMutex::try_lock() noexcept { return pthread_mutex_trylock(&mutex_) == 0; }

void RealTimeMutex::unlock() noexcept { pthread_mutex_unlock(&mutex_); }

}  // namespace win32
