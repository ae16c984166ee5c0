// The wait probe, for tests and benchmarks: what each thread's waits are
// doing, and which threads CreateThread made and for whom. With it a test
// that steps a clock waits until a worker is blocked in its next wait
// instead of sleeping. It watches the waits only once started: until then a
// wait costs it one relaxed load, which the audio threads of a program need.
#pragma once

#include <vector>

#include "win32/types.h"

namespace win32 {

// One thread's waits. Times are QueryPerformanceCounter readings (taken
// without the counter's test hook), 0 before the first.
struct ThreadWaits {
    DWORD waitsEntered = 0;  // every WaitForSingleObject or WaitForMultipleObjects call watched
    bool blocked = false;    // parked in a wait now
    LONGLONG enteredAt = 0;  // the last wait's entry
    LONGLONG leftAt = 0;     // the last wait's return
    LONGLONG wokeAt = 0;     // the return of the last wait it blocked in
    // Of the last wait satisfied, blocked in or not: when the event that ended it was set
    // (the last set, for a wait on all), in this process or another, and when its setter
    // meant to set it (a card's period, say; 0 when the setter did not say); and the most
    // any set that wait took came after its due time (a period the card's clock ticked
    // late, whose set was then taken with the next one's).
    LONGLONG setAt = 0;
    LONGLONG dueAt = 0;
    LONGLONG lateness = 0;
    bool startReturned = false;  // a CreateThread thread's start routine has returned
};

// Starts watching every wait of the process, from the next one on; a test starts it
// before it makes the threads it watches. It is never stopped.
void StartWaitProbe();

// One satisfied wait as the probe saw it (the times of ThreadWaits, for each wait).
struct NotedWait {
    LONGLONG setAt = 0, dueAt = 0, lateness = 0;
    LONGLONG enteredAt = 0;  // when the wait began
    LONGLONG leftAt = 0;     // when it returned
    bool blocked = false;    // it waited for the set (rather than finding it done)
};
// The thread's satisfied waits since the probe started, the newest few thousand, oldest first.
std::vector<NotedWait> NotedWaits(DWORD threadId);

// The thread's waits; false for a thread id never seen by this layer.
bool ProbeThread(DWORD threadId, ThreadWaits* waits);

struct CreatedThread {
    DWORD threadId;
    DWORD creatorId;  // the thread that called CreateThread
};

// Every thread made by CreateThread in this process, in order.
std::vector<CreatedThread> CreatedThreads();

// Waits until the thread has entered more than `waitsBefore` waits and is
// blocked in its current one; false when `timeoutMs` passed first.
bool WaitUntilBlocked(DWORD threadId, DWORD waitsBefore, DWORD timeoutMs);
// Waits until the thread's start routine has returned; false on the time-out.
bool WaitUntilReturned(DWORD threadId, DWORD timeoutMs);

}  // namespace win32
