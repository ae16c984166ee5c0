// The driver object's life: creation, init with its card discovery, and
// destruction, which gives back every card and stores the sample rate.
#include "asio_driver.h"

#include <new>

#include "driver_identity.h"

namespace {

constexpr DWORD DIGITAL_MODE_SWITCH = 4;  // bit 2 of the capabilities' digital-mode word
// Pipes that carry ADAT only: in S/PDIF mode the last six of each direction go.
constexpr WORD ADAT_ONLY_PIPES = 6;
constexpr DWORD RATE_96K = 96000;

// The usable pipes among the first `pipes` of a direction, in ascending order.
WORD FindUsablePipes(CDaveror* card, DWORD direction, WORD pipes, WORD* usable)
{
    // CheckPipes returning 0 marks a pipe usable. `usable` must hold `pipes` entries, which the
    // callers keep within their 64 and 32 arrays.
    WORD count = 0;
    for (WORD pipe = 0; pipe < pipes; ++pipe)
        if (card->CheckPipes(direction, pipe, 1) == 0) usable[count++] = pipe;
    return count;
}

WORD Smallest(WORD a, WORD b) { return a < b ? a : b; }

}  // namespace

// The HRESULT is left alone; a null return is the only sign of failure.
CUnknown* CAsioDriver::CreateInstance(IUnknown* outer, HRESULT*) { return new (std::nothrow) CAsioDriver(outer); }

CAsioDriver::CAsioDriver(IUnknown* outer)
    : CUnknown(outer),
      m_CardList(nullptr),
      m_SamplePosition(0),
      m_TimeStamp(0),
      m_LastTime(0),
      m_WakeTime(0),
      m_SampleRate(44100.0),
      m_Callbacks(nullptr),
      m_TimeInfo{},
      m_State(STATE_LOADED),
      m_CardCount(0),
      m_Cards(nullptr),
      m_ActiveCardCount(0),
      m_Events(nullptr),
      m_Run(0),
      m_ResetRequest(0),
      m_ThreadTimeout(0),
      m_DirectMonitoring(1),
      m_96kHzOnly(0),
      m_Mixed96kHz(0),
      m_ShortNames(0),
      m_OutputChannelCount(0),
      m_OutputChannels(nullptr),
      m_InputChannelCount(0),
      m_InputChannels(nullptr),
      m_OutputBufferCount(0),
      m_OutputBuffers(nullptr),
      m_InputBufferCount(0),
      m_InputBuffers(nullptr),
      m_OutputLatencySum(0),
      m_InputLatencySum(0),
      m_PreferredSize(512),
      m_StreamingSize(0),
      m_ResyncLimit(0),
      m_PositionMask(0),
      m_BufferIndex(0),
      m_TimeInfoMode(0),
      m_ErrorText{}
{
    InitializeCriticalSection(&m_TimeLock);
    // The settings are read first so that the streaming size starts out equal to the stored
    // preferred size.
    ReadSettings();
    SetStreamingSize(m_PreferredSize);
}

CAsioDriver::~CAsioDriver()
{
    // The stream is stopped and its buffers are disposed before ReleaseCards frees the card
    // records and closes the cards.
    Asio()->stop();
    Asio()->disposeBuffers();
    ReleaseCards();
    // Only the sample-rate group is written here.
    WriteSettings(SETTINGS_SAMPLE_RATE);
    DeleteCriticalSection(&m_TimeLock);
}

HRESULT CAsioDriver::NonDelegatingQueryInterface(REFIID iid, void** out)
{
    // A host asks for IASIO under the driver's class identifier.
    if (out && IsEqualIID(iid, CLSID_AsioZavo)) {
        *out = Asio();
        // The reference goes through IASIO, whose AddRef forwards to the outer unknown.
        Asio()->AddRef();
        return S_OK;
    }
    return CUnknown::NonDelegatingQueryInterface(iid, out);
}

ASIOBool CAsioDriver::init(void*)
{
    // A second init after a success returns true and finds no cards again.
    if (m_State != STATE_LOADED) return ASIOTrue;
    // Set first so that each ASIOFalse return below leaves it for getErrorMessage; a success does
    // not clear it.
    lstrcpyA(m_ErrorText, "ASIO Driver open Failure!");

    // The list makes its cards with a throwing new.
    try {
        // nothrow covers only the list's own memory; bad_alloc from its throwing card allocations
        // is caught here.
        m_CardList = new (std::nothrow) CDaverorList();
    } catch (const std::bad_alloc&) {
        m_CardList = nullptr;
    }
    if (!m_CardList) return ASIOFalse;
    if (m_CardList->GetCount() == 0) {
        ReleaseCards();
        return ASIOFalse;
    }

    // Which cards can run at 96 kHz. These opens last until destruction.
    DWORD capable = 0;
    for (DWORD i = 0; i < m_CardList->GetCount(); ++i) {
        CDaveror* card = m_CardList->GetCard(i);
        card->Open();
        if (card->CheckSampleRate(RATE_96K)) ++capable;
    }
    if (capable == 0) {
        m_96kHzOnly = 0;
        m_Mixed96kHz = 0;
    } else if (capable == m_CardList->GetCount()) {
        m_96kHzOnly = 1;
        m_Mixed96kHz = 0;
    } else {
        // For example, two of three cards capable sets the mixed flag; none or all clear it.
        m_Mixed96kHz = 1;
    }

    // No usable card, or no channel on the cards kept, is no device.
    if (!KeepCards() || m_CardCount == 0 || !BuildChannelTables() ||
        m_OutputChannelCount + m_InputChannelCount == 0) {
        ReleaseCards();
        return ASIOFalse;
    }
    m_State = STATE_INITIALISED;
    return ASIOTrue;
}

bool CAsioDriver::KeepCards()
{
    // Sized for every card in the list, but only kept cards fill it, and m_CardCount counts those.
    m_Cards = new (std::nothrow) CAsioCard*[m_CardList->GetCount()];
    if (!m_Cards) return false;
    for (DWORD i = 0; i < m_CardList->GetCount(); ++i) {
        CDaveror* card = m_CardList->GetCard(i);
        // A card whose driver reports an error, or whose capabilities could
        // not be read, has no channels to offer.
        if (!card->IsValid() || (card->Caps().InputClockMask & CLOCK_MASK_DRIVER_ERROR)) continue;
        CAsioCard* record = BuildCard(card);
        // Records already kept are freed by ReleaseCards in init.
        if (!record) return false;
        // A card that no longer accepts 96000 Hz in 96 kHz-only mode is dropped after its record
        // was built, so that record is deleted here.
        if (m_96kHzOnly && !card->CheckSampleRate(RATE_96K)) {
            delete record;
            continue;
        }
        // The rate is truncated to whole hertz.
        card->SetSampleRate(static_cast<DWORD>(m_SampleRate));
        m_Cards[m_CardCount++] = record;
    }
    return true;
}

CAsioCard* CAsioDriver::BuildCard(CDaveror* card)
{
    CAsioCard* record = new (std::nothrow) CAsioCard{};
    if (!record) return nullptr;
    const CapabilitiesRecord& caps = card->Caps();
    record->Card = card;
    // -1 means no pipe of that direction is in use yet.
    record->HighestOutput = -1;
    record->HighestInput = -1;
    record->VirtualOutputs = caps.VirtualOutputs;

    // The walk covers what the capability flag arrays describe; the record
    // keeps the first of what is left.
    WORD outputs[64];
    WORD inputs[32];
    // The local arrays bound the walk: at most 64 outputs and 32 inputs are checked, whatever the
    // capabilities report.
    WORD outputCount = FindUsablePipes(card, DIRECTION_OUTPUT, Smallest(caps.OutputPipes, 64), outputs);
    WORD inputCount = FindUsablePipes(card, DIRECTION_INPUT, Smallest(caps.InputPipes, 32), inputs);
    card->GetDigitalMode(&record->DigitalMode);
    // For example, a card in S/PDIF mode with 16 usable outputs keeps 10. With only 4 it keeps 0,
    // because Smallest stops the WORD from wrapping below zero.
    if ((caps.DigitalModeFlags & DIGITAL_MODE_SWITCH) && record->DigitalMode != DIGITAL_MODE_ADAT) {
        outputCount -= Smallest(outputCount, ADAT_ONLY_PIPES);
        inputCount -= Smallest(inputCount, ADAT_ONLY_PIPES);
    }
    // Of up to 64 usable outputs, only the first 32, the lowest pipe numbers, are kept.
    record->OutputCount = Smallest(outputCount, MAX_CARD_PIPES);
    record->InputCount = Smallest(inputCount, MAX_CARD_PIPES);
    CopyMemory(record->OutputPipes, outputs, record->OutputCount * sizeof(WORD));
    CopyMemory(record->InputPipes, inputs, record->InputCount * sizeof(WORD));
    return record;
}

bool CAsioDriver::BuildChannelTables()
{
    for (DWORD i = 0; i < m_CardCount; ++i) {
        m_OutputChannelCount += m_Cards[i]->OutputCount;
        m_InputChannelCount += m_Cards[i]->InputCount;
    }
    // A zero count still gets an array from new[], so this check fails only when memory runs out;
    // init then rejects a zero total.
    m_OutputChannels = new (std::nothrow) AsioChannel[m_OutputChannelCount];
    m_InputChannels = new (std::nothrow) AsioChannel[m_InputChannelCount];
    if (!m_OutputChannels || !m_InputChannels) return false;
    DWORD output = 0;
    DWORD input = 0;
    for (DWORD i = 0; i < m_CardCount; ++i) {
        CAsioCard* card = m_Cards[i];
        // Channels go card by card, each card's pipes in ascending order. With 8 outputs on card
        // 0, card 1's first output becomes channel 8. InUse starts at 0.
        for (WORD p = 0; p < card->OutputCount; ++p) m_OutputChannels[output++] = {card, card->OutputPipes[p], 0};
        for (WORD p = 0; p < card->InputCount; ++p) m_InputChannels[input++] = {card, card->InputPipes[p], 0};
    }
    return true;
}

void CAsioDriver::ReleaseCards()
{
    // Only the m_CardCount filled slots are deleted, so the unfilled slots are never touched.
    for (DWORD i = 0; i < m_CardCount; ++i) delete m_Cards[i];
    delete[] m_Cards;
    m_Cards = nullptr;
    m_CardCount = 0;
    delete[] m_OutputChannels;
    delete[] m_InputChannels;
    delete[] m_OutputBuffers;
    delete[] m_InputBuffers;
    // Nulling the pointers and zeroing the counts lets a failed init followed by destruction call
    // this twice without freeing anything twice.
    m_OutputChannels = m_InputChannels = m_OutputBuffers = m_InputBuffers = nullptr;
    m_OutputChannelCount = m_InputChannelCount = m_OutputBufferCount = m_InputBufferCount = 0;
    if (m_CardList) {
        // Each card, including those KeepCards skipped, was opened once in init, so one Close each
        // balances it.
        for (DWORD i = 0; i < m_CardList->GetCount(); ++i) m_CardList->GetCard(i)->Close();
        delete m_CardList;
        m_CardList = nullptr;
    }
}

void CAsioDriver::getDriverName(char* name)
{
    // A null name is ignored; otherwise the buffer must hold DRIVER_NAME.
    if (name) lstrcpyA(name, DRIVER_NAME);
}

LONG CAsioDriver::getDriverVersion() { return 1; }

void CAsioDriver::getErrorMessage(char* text)
{
    // After a successful init this still copies the open-failure text set there.
    if (text) lstrcpyA(text, m_ErrorText);
}

ASIOError CAsioDriver::future(LONG selector, void* opt)
{
    // Only these two selectors are answered; any other gets ASE_NotPresent.
    if (selector == kAsioSetInputMonitor) return SetInputMonitor(static_cast<const ASIOInputMonitor*>(opt));
    if (selector == kAsioCanInputMonitor) return m_DirectMonitoring ? ASE_SUCCESS : ASE_NotPresent;
    return ASE_NotPresent;
}

// ASE_NotPresent tells the host that the driver offers no output-ready notice.
ASIOError CAsioDriver::outputReady() { return ASE_NotPresent; }
