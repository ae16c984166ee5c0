/*
 * Registers the console's component classes on the "Samples" palette page, one group per
 * ConsoleUnit, and hands out one TUnitCounter per unit kind from a fixed array indexed by the
 * enum's value.
 */
#include "window/console_units.h"

#include <array>

#include "mixer/fader.h"
#include "mixer/fader_readout.h"
#include "mixer/input_trim.h"
#include "mixer/mute.h"
#include "mixer/nominal.h"
#include "mixer/pan.h"
#include "strips/bus_select.h"

namespace {

// One counter per ConsoleUnit value, seven entries for the seven cases RegisterUnit handles.
std::array<TUnitCounter, 7> Counters;

}  // namespace

void RegisterUnit(ConsoleUnit unit)
{
    constexpr const char* Page = "Samples";
    // Each unit registers its classes in one call; a value matching no case registers nothing.
    switch (unit) {
    case ConsoleUnit::Fader:
        RegisterComponents(Page, {ClassOf<TMonitorFader>(), ClassOf<TPipeOutFader>(), ClassOf<TBusOutFader>()});
        break;
    case ConsoleUnit::FaderReadout: RegisterComponents(Page, {ClassOf<TFaderReadout>()}); break;
    case ConsoleUnit::Mute:
        RegisterComponents(Page, {ClassOf<TMonitorMute>(), ClassOf<TPipeOutMute>(), ClassOf<TBusOutMute>(),
                                  ClassOf<TGang>()});
        break;
    case ConsoleUnit::Pan: RegisterComponents(Page, {ClassOf<TMonitorPan>(), ClassOf<TPipeOutPan>()}); break;
    case ConsoleUnit::Nominal:
        RegisterComponents(Page,
                           {ClassOf<TNominalInputButton>(), ClassOf<TNominalOutButton>(), ClassOf<TPhantomButton>()});
        break;
    case ConsoleUnit::InputTrim: RegisterComponents(Page, {ClassOf<TInputTrim>()}); break;
    case ConsoleUnit::BusSelect: RegisterComponents(Page, {ClassOf<TBusSelect>()}); break;
    }
}

// at() throws std::out_of_range for a unit cast past 6 rather than reading beyond the array.
TUnitCounter& UnitCounter(ConsoleUnit unit) { return Counters.at(static_cast<std::size_t>(unit)); }
