/*
 * Builds the fixture for console control tests and turns the card driver's request log back into
 * Setting values that tests can compare. The constructor opens the list's first card with its
 * mixer, registers the bitmaps, publishes a stash through the BmpStash global and makes the form,
 * then clears the log. Each Add builder places a control on that form with the card, sets its
 * indices, pulls its state from the driver and only then binds its handler. Sent and Reads pass
 * the log through Decoded with the list of set commands or the list of get commands.
 */
#include "testing/console_fixture.h"

#include <stdexcept>

#include "bitmaps/console_bitmaps.h"
#include "device_testing/requests.h"
#include "strips/placement.h"

namespace {

// The routed messages carry the bus at 0x10 and the value at 0x14.
bool Routed(DWORD command, DWORD kind)
{
    // Monitor commands count as routed whatever their kind. Any other command counts as routed
    // only on a pipe-out channel, so a bus-out or input gain takes its value at 0x10 and has bus
    // 0.
    switch (command) {
    case CMD_GET_MONITOR_GAIN:
    case CMD_SET_MONITOR_GAIN:
    case CMD_GET_MONITOR_MUTE:
    case CMD_SET_MONITOR_MUTE:
    case CMD_GET_MONITOR_PAN:
    case CMD_SET_MONITOR_PAN: return true;
    default: return kind == CHANNEL_PIPE_OUT;
    }
}

// The set commands kept for SentIn; IsRead below lists their get counterparts for ReadsIn.
bool IsSetting(DWORD command)
{
    switch (command) {
    case CMD_SET_GAIN:
    case CMD_SET_NOMINAL:
    case CMD_SET_MONITOR_GAIN:
    case CMD_SET_MUTE:
    case CMD_SET_MONITOR_MUTE:
    case CMD_SET_MONITOR_PAN:
    case CMD_SET_PAN:
    case CMD_SET_PHANTOM_POWER: return true;
    default: return false;
    }
}

bool IsRead(DWORD command)
{
    switch (command) {
    case CMD_GET_GAIN:
    case CMD_GET_NOMINAL:
    case CMD_GET_MONITOR_GAIN:
    case CMD_GET_MUTE:
    case CMD_GET_MONITOR_MUTE:
    case CMD_GET_MONITOR_PAN:
    case CMD_GET_PAN:
    case CMD_GET_PHANTOM_POWER: return true;
    default: return false;
    }
}

// The mixer messages of the log for which `wanted` holds, decoded.
template <class Wanted>
Settings Decoded(const std::vector<machine::RequestRecord>& log, Wanted wanted, bool withValue)
{
    Settings decoded;
    for (const machine::RequestRecord& request : log) {
        // Only mixer-message requests are decoded; a request with any other code is skipped.
        if (request.code != IOCTL_MIXER_MESSAGE) continue;
        const MixerMessage m = device_testing::Message(request);
        if (!wanted(m.Command)) continue;
        const bool routed = Routed(m.Command, m.Kind);
        // The bus comes only from routed messages and is 0 otherwise, and a read gets value 0.
        // This matches the helpers below: PipeGain(3, 2, Db(-6)) expects bus 2 from 0x10 and value
        // -1536 from 0x14.
        decoded.push_back({m.Command, m.Channel, m.Kind, routed ? m.GetWord(0x10) : WORD{0},
                           withValue ? static_cast<LONG>(m.GetDword(routed ? 0x14 : 0x10)) : 0});
    }
    return decoded;
}

constexpr DWORD NoKind = 0;  // an unset kind travels as 0

}  // namespace

std::ostream& operator<<(std::ostream& out, const Setting& s)
{
    return out << "{command " << s.command << ", channel " << s.channel << ", kind " << s.kind << ", bus " << s.bus
               << ", value " << s.value << "}";
}

// Each helper builds the Setting a control is expected to send, in the shape Decoded produces.
// Monitor settings carry kind 0, while bus-out and input settings carry bus 0.
Setting MonitorGain(WORD input, WORD bus, LONG value) { return {CMD_SET_MONITOR_GAIN, input, NoKind, bus, value}; }
Setting MonitorMute(WORD input, WORD bus, LONG value) { return {CMD_SET_MONITOR_MUTE, input, NoKind, bus, value}; }
Setting MonitorPan(WORD input, WORD bus, LONG value) { return {CMD_SET_MONITOR_PAN, input, NoKind, bus, value}; }
Setting PipeGain(WORD pipe, WORD bus, LONG value) { return {CMD_SET_GAIN, pipe, CHANNEL_PIPE_OUT, bus, value}; }
Setting PipeMute(WORD pipe, WORD bus, LONG value) { return {CMD_SET_MUTE, pipe, CHANNEL_PIPE_OUT, bus, value}; }
Setting PipePan(WORD pipe, WORD bus, LONG value) { return {CMD_SET_PAN, pipe, CHANNEL_PIPE_OUT, bus, value}; }
Setting BusOutGain(WORD bus, LONG value) { return {CMD_SET_GAIN, bus, CHANNEL_BUS_OUT, 0, value}; }
Setting BusOutMute(WORD bus, LONG value) { return {CMD_SET_MUTE, bus, CHANNEL_BUS_OUT, 0, value}; }
Setting BusOutNominal(WORD bus, LONG value) { return {CMD_SET_NOMINAL, bus, CHANNEL_BUS_OUT, 0, value}; }
Setting InputTrim(WORD input, LONG value) { return {CMD_SET_GAIN, input, CHANNEL_BUS_IN, 0, value}; }
Setting InputNominal(WORD input, LONG value) { return {CMD_SET_NOMINAL, input, CHANNEL_BUS_IN, 0, value}; }
Setting PhantomPower(LONG value) { return {CMD_SET_PHANTOM_POWER, 0, NoKind, 0, value}; }

ConsoleTest::ConsoleTest() : ConsoleTest(machine::MakePreset("default")) {}

// machine_ is declared, and so built, before list_, and list_ before card_. The list therefore
// finds the machine's card before card_ is read from it.
ConsoleTest::ConsoleTest(machine::CardConfig card) : machine_({std::move(card)}), card_(list_.GetCard(0))
{
    if (card_ == nullptr) throw std::runtime_error("the machine has no card");
    card_->Open();
    // A mixer that fails to open is recorded as a test failure, but the setup still goes on.
    EXPECT_EQ(card_->OpenMixer(), 0);
    RegisterConsoleBitmaps();
    // The fixture owns the stash, and controls reach it through the global; the destructor resets
    // that global.
    stash_ = std::make_unique<CBmpStash>();
    BmpStash = stash_.get();
    NotificationApplyFlag = 1;
    form_ = new TTestForm(Application);
    form_->SetClientWidth(400);
    form_->SetClientHeight(548);
    form_->Font()->SetName("Arial");
    form_->SetColor(clBtnFace);
    // The log is cleared last, so requests made by opening the card and mixer never show in Sent
    // or Reads.
    ClearLog();
}

ConsoleTest::~ConsoleTest()
{
    // The controls go before the stash and the card they use.
    delete form_;
    // The destructor body runs before the members are destroyed, so the global is cleared while
    // stash_ still exists.
    BmpStash = nullptr;
}

Settings SentIn(const std::vector<machine::RequestRecord>& log) { return Decoded(log, IsSetting, true); }

Settings ReadsIn(const std::vector<machine::RequestRecord>& log) { return Decoded(log, IsRead, false); }

Settings ConsoleTest::Sent() { return SentIn(Hooks().Log()); }

Settings ConsoleTest::Reads() { return ReadsIn(Hooks().Log()); }

void ConsoleTest::ExternalSet(DWORD command, WORD channel, DWORD kind, WORD bus, DWORD value)
{
    // ASSERT_EQ in a void function returns from that function on failure; it ends this helper, not
    // the test.
    ASSERT_EQ(Hooks().ExternalSet(command, channel, kind, bus, value), 0u);
}

TFaderReadout* ConsoleTest::AddReadout(int x, int placement)
{
    auto* readout = new TFaderReadout(form_, placement);
    // The readout keeps the left its placement gave it and is moved right by x.
    readout->SetLeft(readout->Left() + x);
    return readout;
}

namespace {

// The builders' steps common to every fader, after its indices are set.
template <class Fader>
Fader* Wire(Fader* fader)
{
    fader->UpdateFromDriver();
    // UpdateFromDriver runs while OnChange is still unbound, so moving the slider to the driver's
    // value cannot reach SliderChange.
    fader->OnChange = [fader](TObject* sender) { fader->SliderChange(sender); };
    return fader;
}

}  // namespace

TMonitorFader* ConsoleTest::AddMonitorFader(int x, WORD input, WORD bus)
{
    // Place puts the fader on the form at x with the card, and its own readout sits at the same x.
    // Input and bus are set before Wire, because UpdateFromDriver reads the setting they name.
    auto* fader = Place(new TMonitorFader(form_, AddReadout(x)), form_, x, card_);
    fader->SetInput(input);
    fader->SetOutputBus(bus);
    return Wire(fader);
}

TPipeOutFader* ConsoleTest::AddPipeOutFader(int x, WORD pipe, WORD bus)
{
    auto* fader = Place(new TPipeOutFader(form_, AddReadout(x)), form_, x, card_);
    fader->SetPipe(pipe);
    fader->SetOutputBus(bus);
    return Wire(fader);
}

TBusOutFader* ConsoleTest::AddBusOutFader(int x, WORD bus)
{
    auto* fader = Place(new TBusOutFader(form_, AddReadout(x)), form_, x, card_);
    fader->SetBus(bus);
    return Wire(fader);
}

TMonitorMute* ConsoleTest::AddMonitorMute(int x, WORD input, WORD bus)
{
    auto* mute = Place(new TMonitorMute(form_), form_, x, card_);
    mute->SetInput(input);
    mute->SetOutputBus(bus);
    mute->UpdateFromDriver();
    // Mutes are bound through BindClickHandler rather than a lambda, after they read their state.
    mute->BindClickHandler();
    return mute;
}

TBusOutMute* ConsoleTest::AddBusOutMute(int x, WORD bus)
{
    auto* mute = Place(new TBusOutMute(form_), form_, x, card_);
    mute->SetBus(bus);
    mute->UpdateFromDriver();
    mute->BindClickHandler();
    return mute;
}

TMonitorPan* ConsoleTest::AddMonitorPan(int x, WORD input, WORD bus)
{
    auto* pan = Place(new TMonitorPan(form_), form_, x, card_);
    pan->SetInput(input);
    pan->SetOutputBus(bus);
    pan->UpdateFromDriver();
    pan->OnChange = [pan](TObject* sender) { pan->SliderChange(sender); };
    return pan;
}

TPipeOutPan* ConsoleTest::AddPipeOutPan(int x, WORD pipe, WORD bus)
{
    auto* pan = Place(new TPipeOutPan(form_), form_, x, card_);
    pan->SetPipe(pipe);
    pan->SetOutputBus(bus);
    pan->UpdateFromDriver();
    pan->OnChange = [pan](TObject* sender) { pan->SliderChange(sender); };
    return pan;
}

template <class Button>
Button* ConsoleTest::AddNominal(int x, WORD bus)
{
    auto* button = Place(new Button(form_), form_, x, card_);
    button->SetBus(bus);
    button->UpdateFromDriver();
    // Serves both nominal buttons; AddNominalInput passes an input index where the bus goes.
    button->OnClick = [button](TObject* sender) { button->NominalChange(sender); };
    return button;
}

TNominalInputButton* ConsoleTest::AddNominalInput(int x, WORD input) { return AddNominal<TNominalInputButton>(x, input); }
TNominalOutButton* ConsoleTest::AddNominalOut(int x, WORD bus) { return AddNominal<TNominalOutButton>(x, bus); }

TInputTrim* ConsoleTest::AddTrim(int x, WORD input)
{
    // The trim gets a readout with placement 1. It takes the card and input in its constructor
    // rather than going through Place.
    TFaderReadout* readout = AddReadout(x, 1);
    auto* trim = new TInputTrim(form_, readout, card_, input);
    trim->SetLeft(trim->Left() + x);
    return trim;
}

TPhantomButton* ConsoleTest::AddPhantom()
{
    // The phantom button is not moved, and it has no channel; it only takes the card.
    auto* button = new TPhantomButton(form_);
    button->SetParent(form_);
    button->SetCard(card_);
    button->UpdateFromDriver();
    button->OnClick = [button](TObject* sender) { button->PhantomChange(sender); };
    return button;
}

TGang* ConsoleTest::AddGang(int x)
{
    auto* gang = new TGang(form_);
    gang->SetParent(form_);
    gang->SetLeft(gang->Left() + x);
    return gang;
}

void ConsoleTest::ShowForm()
{
    form_->Show();
    Application->ProcessMessages();
}

void ConsoleTest::Click(TControl& control, TMouseButton button)
{
    // Integer halving gives the centre: a 25 by 10 control is pressed at 12, 5.
    const int x = control.Width() / 2, y = control.Height() / 2;
    PressOn(control, x, y, button);
    ReleaseOn(control, x, y, button);
}
