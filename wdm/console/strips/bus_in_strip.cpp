/*
 * Builds and runs the strip of one input bus: Init creates the monitor fader, pan and mute, then
 * the nominal, trim and phantom controls that the input's capability flags call for, each pointed
 * at the input and read from the driver. The even strip of a pair owns the gang button; Link then
 * joins the two strips' controls as partners and hands the odd strip that gang. SetBus re-points
 * the monitor controls at another output-bus pair, with the gang state stored before and shown
 * after, and Refresh re-reads only the input's own settings.
 */
#include "strips/bus_in_strip.h"

#include "mixer/fader.h"
#include "mixer/fader_readout.h"
#include "mixer/gang.h"
#include "mixer/input_trim.h"
#include "mixer/mute.h"
#include "mixer/nominal.h"
#include "mixer/pan.h"
#include "strips/placement.h"

void CBusInStrip::Init(TWinControl* window, int x, CDaveror* card, WORD input, const CapabilitiesRecord& caps)
{
    m_Input = input;
    m_Flags = caps.InputFlags[input];
    // Even inputs are the first strip of a stereo pair, so input 4 starts the pair 4/5.
    const bool even = input % 2 == 0;
    CStrip::Init(window, x, card, even);
    // Only inputs flagged with a meter get one; SetVisible checks m_Meter for that reason.
    if (m_Flags & INPUT_FLAG_METER) AddMeter(window, x, even);
    // Digital inputs are numbered from 1 again.
    SetLabel("%d", input < caps.AnalogInputBusses ? input + 1 : input - caps.AnalogInputBusses + 1);

    // Fader, pan and mute are each placed, pointed at the input, read from the driver and only
    // then given a handler.
    m_Fader = Place(new TMonitorFader(window, m_Readout), window, x, card);
    m_Fader->SetInput(input);
    m_Fader->UpdateFromDriver();
    // The lambda holds the fader pointer, not the strip, so the handler calls the fader's own
    // SliderChange.
    m_Fader->OnChange = [fader = m_Fader](TObject* Sender) { fader->SliderChange(Sender); };

    m_Pan = Place(new TMonitorPan(window), window, x, card);
    m_Pan->SetInput(input);
    m_Pan->UpdateFromDriver();
    m_Pan->OnChange = [pan = m_Pan](TObject* Sender) { pan->SliderChange(Sender); };

    m_Mute = Place(new TMonitorMute(window), window, x, card);
    m_Mute->SetInput(input);
    m_Mute->UpdateFromDriver();
    m_Mute->BindClickHandler();

    // Without the flag m_Nominal stays null, which the gang, Link and Refresh code all checks.
    if (m_Flags & INPUT_FLAG_NOMINAL) {
        m_Nominal = Place(new TNominalInputButton(window), window, x, card);
        m_Nominal->SetBus(input);
        m_Nominal->UpdateFromDriver();
        m_Nominal->OnClick = [nominal = m_Nominal](TObject* Sender) { nominal->NominalChange(Sender); };
    }
    if (m_Flags & INPUT_FLAG_TRIM) {
        // The trim binds its own change handler before it reads the card.
        m_TrimReadout = new TFaderReadout(window, 1);
        m_TrimReadout->SetLeft(m_TrimReadout->Left() + x);
        m_Trim = new TInputTrim(window, m_TrimReadout, card, input);
        m_Trim->SetLeft(m_Trim->Left() + x);
    }
    // Card-wide, so only on the first strip, which lies at x 0: the button
    // keeps its own place.
    if (input == 0 && (m_Flags & INPUT_FLAG_PHANTOM)) {
        // Placed at x 0 rather than x, so the button keeps its place.
        m_Phantom = Place(new TPhantomButton(window), window, 0, card);
        m_Phantom->UpdateFromDriver();
        m_Phantom->OnClick = [phantom = m_Phantom](TObject* Sender) { phantom->PhantomChange(Sender); };
    }
    // Only the even strip creates a gang button; the odd strip gets the same one through Link.
    if (even) {
        TGang* gang = AddGangButton(window, x);
        m_Fader->SetGang(gang);
        m_Mute->SetGang(gang);
        if (m_Nominal != nullptr) m_Nominal->SetGang(gang);
        if (m_Trim != nullptr) m_Trim->SetGang(gang);
    }
}

void CBusInStrip::SetBus(WORD bus)
{
    // The gang state of the old output-bus pair is stored before the controls move, and ShowGang
    // shows that of the new pair once all three are re-read.
    StoreGang();
    m_DisplayedBus = bus;
    m_Pan->SetOutputBus(bus);
    m_Pan->UpdateFromDriver();
    m_Mute->SetOutputBus(bus);
    m_Mute->UpdateFromDriver();
    m_Fader->SetOutputBus(bus);
    m_Fader->UpdateFromDriver();
    ShowGang();
}

void CBusInStrip::SetVisible(bool visible)
{
    // Controls left null by Init are skipped; trim and trim readout are not in this list.
    for (TControl* control : std::initializer_list<TControl*>{m_Bevel, m_GangButton, m_Nominal, m_ChannelLabel, m_Mute,
                                                              m_Pan, m_Fader, m_Readout, m_Phantom})
        if (control != nullptr) control->SetVisible(visible);
    if (m_Meter) m_Meter->SetVisible(visible);
}

void CBusInStrip::Link(CBusInStrip& partner)
{
    m_Mute->SetPartner(partner.m_Mute);
    m_Fader->SetPartner(partner.m_Fader);
    // Only a strip without its own gang button, the odd one, takes the partner's, so calling Link
    // both ways leaves the even strip's gang alone.
    if (m_GangButton == nullptr) {
        TGang* gang = partner.m_GangButton;
        m_Fader->SetGang(gang);
        m_Mute->SetGang(gang);
        if (m_Nominal != nullptr) m_Nominal->SetGang(gang);
        if (m_Trim != nullptr) m_Trim->SetGang(gang);
    }
    if (m_Nominal != nullptr) m_Nominal->SetPartner(partner.m_Nominal);
    if (m_Trim != nullptr) m_Trim->SetPartner(partner.m_Trim);
}

// Fader, pan and mute are re-read by SetBus instead, since they depend on the output bus shown.
void CBusInStrip::Refresh()
{
    if (m_Nominal != nullptr) m_Nominal->UpdateFromDriver();
    if (m_Trim != nullptr) m_Trim->UpdateFromDriver();
    if (m_Phantom != nullptr) m_Phantom->UpdateFromDriver();
}
