// The control units' design-time registration and their counting hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <typeindex>

#include "mixer/fader.h"
#include "mixer/fader_readout.h"
#include "mixer/input_trim.h"
#include "mixer/mute.h"
#include "mixer/nominal.h"
#include "mixer/pan.h"
#include "strips/bus_select.h"
#include "window/console_units.h"

namespace {

// True when some registered component has class `c` and sits on the "Samples" page.
bool OnSamples(TComponentClass c)
{
    const auto& all = RegisteredComponents();
    return std::ranges::any_of(all, [c](const TRegisteredComponent& r) { return r.Class == c && r.Page == "Samples"; });
}

TEST(ConsoleUnits, EachRegistersItsClassesOnSamples)
{
    struct Case {
        ConsoleUnit unit;
        std::vector<TComponentClass> classes;
    };
    const Case cases[] = {
        {ConsoleUnit::Fader, {ClassOf<TMonitorFader>(), ClassOf<TPipeOutFader>(), ClassOf<TBusOutFader>()}},
        {ConsoleUnit::FaderReadout, {ClassOf<TFaderReadout>()}},
        {ConsoleUnit::Mute, {ClassOf<TMonitorMute>(), ClassOf<TPipeOutMute>(), ClassOf<TBusOutMute>(), ClassOf<TGang>()}},
        {ConsoleUnit::Pan, {ClassOf<TMonitorPan>(), ClassOf<TPipeOutPan>()}},
        {ConsoleUnit::Nominal, {ClassOf<TNominalInputButton>(), ClassOf<TNominalOutButton>(), ClassOf<TPhantomButton>()}},
        {ConsoleUnit::InputTrim, {ClassOf<TInputTrim>()}},
        {ConsoleUnit::BusSelect, {ClassOf<TBusSelect>()}},
    };
    // Each unit's classes must be absent before RegisterUnit and present after it. Because the
    // cases run in order, this also shows that no earlier unit registered a later unit's classes.
    for (const Case& c : cases) {
        for (TComponentClass cls : c.classes)
            EXPECT_FALSE(OnSamples(cls)) << "nothing registers before it is asked";
        RegisterUnit(c.unit);
        for (TComponentClass cls : c.classes)
            EXPECT_TRUE(OnSamples(cls)) << cls.name();
    }
}

// Startup returns true only on the first call, and Count follows every call. Shutdown returns
// false until the second call, which balances the two start-ups. Each unit keeps its own counter,
// so Pan stays at 0.
TEST(ConsoleUnits, StartUpsOnlyCount)
{
    TUnitCounter& mute = UnitCounter(ConsoleUnit::Mute);
    EXPECT_TRUE(mute.Startup());
    EXPECT_FALSE(mute.Startup());
    EXPECT_EQ(mute.Count(), 2);
    EXPECT_EQ(UnitCounter(ConsoleUnit::Pan).Count(), 0) << "each unit its own";
    EXPECT_FALSE(mute.Shutdown());
    EXPECT_TRUE(mute.Shutdown());
}

}  // namespace
