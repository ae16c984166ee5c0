/*
 * Builds and drives the output-bus section for one displayed pair. The constructor lays out two
 * columns 80 pixels apart, index 0 for the even bus and 1 for the odd, and links each control to
 * its opposite number and to the shared gang button. SelectBus re-points every column to a new
 * pair; it saves the gang button's state under the old even bus first and shows the stored state
 * of the new one last. GetGangStates and SetGangStates exchange those states with the caller.
 */
#include "strips/master_panel.h"

#include <iterator>

#include "mixer/fader.h"
#include "mixer/fader_readout.h"
#include "mixer/gang.h"
#include "mixer/mute.h"
#include "mixer/nominal.h"
#include "strips/placement.h"

CMasterPanel::CMasterPanel(int left, TWinControl* parent, CDaveror* card, const CapabilitiesRecord& caps)
    : m_Caps(caps)
{
    BuildPairNames();

    m_Bevel = new TBevel(parent);
    m_Bevel->SetParent(parent);
    m_Bevel->SetLeft(left);
    m_Bevel->SetTop(parent->ClientHeight() >> 1);
    m_Bevel->SetWidth(120);
    m_Bevel->SetHeight(parent->ClientHeight() - m_Bevel->Top() - 4);

    for (WORD i = 0; i < 2; ++i) {
        const int x = left + i * 80;
        m_Readouts[i] = new TFaderReadout(parent, 0);
        m_Readouts[i]->SetLeft(m_Readouts[i]->Left() + x);
        // The fader is built with its readout, so the readout must exist first.
        m_Faders[i] = Place(new TBusOutFader(parent, m_Readouts[i]), parent, x, card);
        m_Faders[i]->SetBus(i);
        m_Faders[i]->UpdateFromDriver();
        m_Faders[i]->OnChange = [fader = m_Faders[i]](TObject* Sender) { fader->SliderChange(Sender); };
    }
    for (WORD i = 0; i < 2; ++i) {
        m_Mutes[i] = Place(new TBusOutMute(parent), parent, left + i * 80, card);
        m_Mutes[i]->SetBus(i);
        m_Mutes[i]->UpdateFromDriver();
        m_Mutes[i]->BindClickHandler();
    }
    for (WORD i = 0; i < 2; ++i) {
        m_Nominals[i] = Place(new TNominalOutButton(parent), parent, left + i * 80, card);
        m_Nominals[i]->SetBus(i);
        m_Nominals[i]->UpdateFromDriver();
        m_Nominals[i]->OnClick = [nominal = m_Nominals[i]](TObject* Sender) { nominal->NominalChange(Sender); };
        // Only busses 0 and 1 are tested here; SelectBus repeats the test for each later pair.
        m_Nominals[i]->SetVisible((caps.OutputBusFlags[i] & BUS_FLAG_NOMINAL) != 0);
    }

    m_NameLabel = new TLabel(parent);
    m_NameLabel->SetAlignment(taCenter);
    m_NameLabel->SetAutoSize(false);
    m_NameLabel->SetParent(parent);
    m_NameLabel->SetLeft(left + 10);
    m_NameLabel->SetTop(526);
    m_NameLabel->SetHeight(16);
    m_NameLabel->SetWidth(100);
    m_NameLabel->SetText(m_PairNames[0]);
    m_NameLabel->Font()->SetStyle({fsBold});
    m_NameLabel->Font()->SetHeight(16);

    m_Gang = new TGang(parent);
    m_Gang->SetParent(parent);
    // Centres the gang button in the 120-pixel frame: a 40-pixel button sits at left + 40.
    m_Gang->SetLeft(left + ((120 - m_Gang->Width()) >> 1));
    m_Gang->SetTop(m_Gang->Top() + 29);

    for (int i = 0; i < 2; ++i) {
        // Partners are set in a separate loop because the odd column does not exist yet while the
        // even one is built; i = 0 takes column 1 and i = 1 takes column 0.
        m_Faders[i]->SetPartner(m_Faders[1 - i]);
        m_Mutes[i]->SetPartner(m_Mutes[1 - i]);
        m_Nominals[i]->SetPartner(m_Nominals[1 - i]);
        m_Faders[i]->SetGang(m_Gang);
        m_Mutes[i]->SetGang(m_Gang);
        m_Nominals[i]->SetGang(m_Gang);
    }

    // Should an allocation fail from here on, what the panel made of its own
    // goes with the members already built; the controls stay the window's.
    m_Meters[0] = std::make_unique<CPeakMeter>(parent, left + 35, 300, true, 40);
    m_Meters[1] = std::make_unique<CPeakMeter>(parent, left + 75, 300, false, 0);
    m_GangStates = CGangStates(caps.OutputBusses);
}

void CMasterPanel::BuildPairNames()
{
    int k = 0;
    WORD b = 0;
    // Analog pairs come first, numbered from bus 1; digital pairs restart at 1 through n. With 4
    // analog and 12 output busses, slots 0 and 1 are "Analog out 1/2" and "3/4", slots 2 to 5 are
    // "Digital out 1/2" to "7/8", and slots 6 and 7 stay as built.
    for (; b < m_Caps.AnalogOutputBusses && k < MASTER_PANEL_PAIRS; b += 2, ++k)
        m_PairNames[k] = Format("Analog out %d/%d", b + 1, b + 2);
    for (int n = 0; b < m_Caps.OutputBusses && k < MASTER_PANEL_PAIRS; b += 2, n += 2, ++k)
        m_PairNames[k] = Format("Digital out %d/%d", n + 1, n + 2);
}

void CMasterPanel::SelectBus(WORD bus)
{
    // This must run before the faders are re-pointed: fader 0 still holds the bus being left, so
    // the state is stored under that pair.
    m_GangStates.Store(m_Faders[0]->Bus(), *m_Gang);
    const int pair = bus / 2;
    m_NameLabel->SetText(pair < MASTER_PANEL_PAIRS ? m_PairNames[pair] : std::string());
    for (WORD i = 0; i < 2; ++i) {
        m_Faders[i]->SetBus(bus + i);
        m_Mutes[i]->SetBus(bus + i);
    }
    // A bus without the switch hides its button, which keeps its bus.
    for (WORD i = 0; i < 2; ++i) {
        const WORD b = bus + i;
        // The size test keeps b inside the flags array for a bus past its end.
        const bool has = b < std::size(m_Caps.OutputBusFlags) && (m_Caps.OutputBusFlags[b] & BUS_FLAG_NOMINAL) != 0;
        m_Nominals[i]->SetVisible(has);
        if (has) m_Nominals[i]->SetBus(b);
    }
    for (int i = 0; i < 2; ++i) {
        m_Faders[i]->UpdateFromDriver();
        m_Mutes[i]->UpdateFromDriver();
    }
    if (m_Nominals[0]->Visible()) {
        m_Nominals[0]->UpdateFromDriver();
        m_Nominals[1]->UpdateFromDriver();
    }
    m_GangStates.Show(bus, *m_Gang);
}

void CMasterPanel::GetGangStates(BYTE* dst, int n)
{
    // The live gang button is stored first, so the displayed pair's latest state is in what is
    // copied.
    m_GangStates.Store(m_Faders[0]->Bus(), *m_Gang);
    m_GangStates.CopyTo(dst, n);
}

void CMasterPanel::SetGangStates(const BYTE* src, int n)
{
    m_GangStates.CopyFrom(src, n);
    // The copied states reach the button only through this Show for the bus now displayed.
    m_GangStates.Show(m_Faders[0]->Bus(), *m_Gang);
}

void CMasterPanel::Shift(int dx)
{
    for (TControl* control : std::initializer_list<TControl*>{m_Bevel, m_Faders[0], m_Faders[1], m_Mutes[0], m_Mutes[1],
                                                              m_Nominals[0], m_Nominals[1], m_Readouts[0],
                                                              m_Readouts[1], m_NameLabel, m_Gang})
        control->SetLeft(control->Left() + dx);
    // The meters are panel objects, not controls, so they move through their own Shift.
    for (const std::unique_ptr<CPeakMeter>& meter : m_Meters)
        meter->Shift(dx);
}
