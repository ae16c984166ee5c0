/*
 * Builds the parts every strip shares and keeps the gang states of a strip pair. Only the even
 * strip of a pair creates the frame and assigns m_Gangs. The four gang methods act only while
 * m_Gangs.Exists() holds, and GetGangs and SetGangs report false otherwise.
 */
#include "strips/strip.h"

#include "mixer/fader_readout.h"
#include "mixer/gang.h"

void CStrip::Init(TWinControl* window, int x, CDaveror* card, bool even)
{
    if (even) {
        // The frame of both strips of the pair.
        m_Bevel = new TBevel(window);
        m_Bevel->SetParent(window);
        m_Bevel->SetTop(0);
        m_Bevel->SetLeft(x);
        m_Bevel->SetHeight(532);
        m_Bevel->SetWidth(80);
        // The states are sized from the card's output-bus count; odd strips never assign m_Gangs.
        m_Gangs = CGangStates(card->Caps().OutputBusses);
    }
    m_Readout = new TFaderReadout(window, 0);
    m_Readout->SetLeft(m_Readout->Left() + x);
    m_ChannelLabel = new TLabel(window);
    m_ChannelLabel->SetParent(window);
    m_ChannelLabel->SetAutoSize(false);
    m_ChannelLabel->SetTop(516);
    m_ChannelLabel->SetLeft(x + 5);
    m_ChannelLabel->SetWidth(30);
    m_ChannelLabel->SetAlignment(taCenter);
    m_ChannelLabel->SetHeight(15);
    m_ChannelLabel->Font()->SetHeight(15);
    m_ChannelLabel->Font()->SetStyle({fsBold});
}

void CStrip::AddMeter(TWinControl* window, int x, bool even)
{
    m_Meter = std::make_unique<CPeakMeter>(window, x + 15, 64, even, 40);
}

TGang* CStrip::AddGangButton(TWinControl* window, int x)
{
    m_GangButton = new TGang(window);
    m_GangButton->SetParent(window);
    m_GangButton->SetLeft(m_GangButton->Left() + x);
    return m_GangButton;
}

void CStrip::SetLabel(const char* format, int number) { m_ChannelLabel->SetText(Format(format, number)); }

void CStrip::StoreGang()
{
    if (m_Gangs.Exists()) m_Gangs.Store(m_DisplayedBus, *m_GangButton);
}

void CStrip::ShowGang()
{
    if (m_Gangs.Exists()) m_Gangs.Show(m_DisplayedBus, *m_GangButton);
}

bool CStrip::GetGangs(BYTE* dst, int n)
{
    if (!m_Gangs.Exists()) return false;
    // The live button is stored first, so the displayed bus's current state is copied too.
    StoreGang();
    m_Gangs.CopyTo(dst, n);
    return true;
}

bool CStrip::SetGangs(const BYTE* src, int n)
{
    if (!m_Gangs.Exists()) return false;
    m_Gangs.CopyFrom(src, n);
    // The copied states reach the button only through this Show for the displayed bus.
    ShowGang();
    return true;
}
