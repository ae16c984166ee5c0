// The test program's own operator new and delete, which replace the standard
// library's for the whole program and, when the program exports them, for
// the drivers it loads. While an AllocationRefusal lives, they count the
// allocations it watches and refuse the ones it names: a refused
// non-throwing allocation returns null, a refused throwing one throws
// std::bad_alloc. Every other allocation succeeds, since the platform does
// not expect its own to fail. One refusal at a time in the program.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

namespace allocation_testing {

enum class Form { Nothrow, Throwing };

// The allocations a refusal watches.
struct Watch {
    Form form = Form::Nothrow;
    // Only allocations of this many bytes; 0: of any size.
    std::size_t size = 0;
    // Only allocations made by the code of the library whose file name ends
    // so ("/ASIOZavoWDM.dll"), to tell the code under test's allocations
    // from the platform's and the test's own; empty: by any code.
    std::string_view library = {};
};

// The watched allocations refused, numbered from 0 as they are made.
struct Refuse {
    static constexpr Refuse None() { return {1, 0}; }
    static constexpr Refuse Number(unsigned k) { return {k, k}; }
    static constexpr Refuse Every() { return {0, std::numeric_limits<unsigned>::max()}; }

    unsigned first;
    unsigned last;
};

class AllocationRefusal {
public:
    explicit AllocationRefusal(Watch watch, Refuse refuse = Refuse::None());
    ~AllocationRefusal();
    AllocationRefusal(const AllocationRefusal&) = delete;
    AllocationRefusal& operator=(const AllocationRefusal&) = delete;

    // The watched allocations made so far.
    unsigned Count() const;
    // Whether one of them was refused.
    bool Refused() const;
};

}  // namespace allocation_testing
