/*
 * Replaces the program's operator new and delete with malloc-backed versions that consult one
 * process-wide watch before each allocation. An AllocationRefusal's constructor fills the atomic
 * watch and switches it on, and its destructor switches it off. Between those two calls, each new
 * asks Refused, which filters by form, size and calling library, numbers the allocations that pass
 * from 0, and refuses those whose number falls in the chosen range. A refused throwing new throws
 * std::bad_alloc and a refused nothrow new returns null, both before any memory is taken.
 */
#include "allocation_testing/allocation_refusal.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_testing {
namespace {

// The living refusal's watch, each part atomic: allocations on any thread
// read them while a test's thread sets them.
std::atomic<bool> g_Active{false};
std::atomic<Form> g_Form{Form::Nothrow};
std::atomic<std::size_t> g_Size{0};
std::atomic<const char*> g_Library{nullptr};
std::atomic<std::size_t> g_LibraryLength{0};
std::atomic<unsigned> g_First{0};
std::atomic<unsigned> g_Last{0};
std::atomic<unsigned> g_Count{0};
std::atomic<bool> g_Refused{false};

// Whether `code` lies in the library whose file name ends in `library`.
bool InLibrary(const void* code, std::string_view library)
{
    Dl_info info;
    // dladdr fails for an address that lies in no loaded object; such a caller, or one whose
    // object has no file name, counts as outside every library and its allocation goes unwatched.
    if (dladdr(code, &info) == 0 || info.dli_fname == nullptr) return false;
    return std::string_view(info.dli_fname).ends_with(library);
}

bool Refused(Form form, std::size_t size, const void* caller)
{
    if (!g_Active || g_Form != form) return false;
    if (const std::size_t watched = g_Size; watched != 0 && watched != size) return false;
    if (const std::size_t length = g_LibraryLength;
        length != 0 && !InLibrary(caller, std::string_view(g_Library, length)))
        return false;
    // Only allocations that pass every filter take a number, so with Refuse::Number(2) the third
    // watched one is refused; the counter keeps growing past the range.
    const unsigned number = g_Count++;
    // Refuse::None() gives first 1 and last 0, a range no number can fall in, so that refusal only
    // counts.
    if (number < g_First || number > g_Last) return false;
    g_Refused = true;
    return true;
}

// A request for zero bytes asks malloc for one, since malloc(0) may return null, which the
// throwing form would turn into std::bad_alloc.
void* Allocate(std::size_t size) { return std::malloc(size != 0 ? size : 1); }

void* AllocateOrThrow(std::size_t size, const void* caller)
{
    if (Refused(Form::Throwing, size, caller)) throw std::bad_alloc();
    if (void* memory = Allocate(size)) return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size, const void* caller)
{
    return Refused(Form::Nothrow, size, caller) ? nullptr : Allocate(size);
}

}  // namespace

AllocationRefusal::AllocationRefusal(Watch watch, Refuse refuse)
{
    g_Form = watch.form;
    g_Size = watch.size;
    // Only the pointer and length are kept, so the library text must outlive the refusal.
    g_Library = watch.library.data();
    g_LibraryLength = watch.library.size();
    g_First = refuse.first;
    g_Last = refuse.last;
    g_Count = 0;
    g_Refused = false;
    // This flag is switched on last, after the counter and flag are reset, so a thread that sees
    // the watch active also sees this watch's fields.
    g_Active = true;
}

AllocationRefusal::~AllocationRefusal() { g_Active = false; }

unsigned AllocationRefusal::Count() const { return g_Count; }

bool AllocationRefusal::Refused() const { return g_Refused; }

}  // namespace allocation_testing

// Each asks who called it: kept apart from the others, never folded into
// its caller by the optimiser.
[[gnu::noipa]] void* operator new(std::size_t size)
{
    return allocation_testing::AllocateOrThrow(size, __builtin_return_address(0));
}
[[gnu::noipa]] void* operator new[](std::size_t size)
{
    return allocation_testing::AllocateOrThrow(size, __builtin_return_address(0));
}
[[gnu::noipa]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocation_testing::AllocateOrNull(size, __builtin_return_address(0));
}
[[gnu::noipa]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocation_testing::AllocateOrNull(size, __builtin_return_address(0));
}
// Every new takes its memory from malloc, so each form of delete gives it back with free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
