// Programs of one machine share its cards through the machine service: what
// one sets, another reads; a pipe one holds is refused to the next; a
// program that dies lets go of everything; nothing one sets is lost when
// another closes. The programs are this test and children of it, each with a
// machine of its own, as programs are.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "child_program.h"
#include "machine/machine.h"
#include "machine/service.h"
#include "machine_testing/test_machine.h"
#include "setupapi_test_support.h"
#include "sim_requests.h"

namespace {

using namespace sim_test;
using machine_tests::ChildProgram;
using machine_tests::OpenCard;
using machine_tests::ProgramLines;
using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or `limit` has passed; whether it held.
template <class Done>
bool Within(std::chrono::milliseconds limit, Done done)
{
    // Checks once before the first sleep, so a condition already true returns at once. After the
    // deadline it returns false without a last check, and 2 ms sleeps allow at most about 500
    // checks in a second.
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Ended: gone, or a zombie its new parent has not reaped yet.
bool ProcessGone(pid_t pid)
{
    // kill with signal 0 only tests that the process exists; any failure counts as gone.
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter follows the last ") ", since the name in parentheses may itself hold one.
    // An unreadable file gives empty text and so false.
    const auto state = text.rfind(") ");
    return state != std::string::npos && state + 2 < text.size() && text[state + 2] == 'Z';
}

// Each test runs with a machine whose cards are served, and the children it forks reboot machines
// of their own that reach the same service.
class ServicePrograms : public ::testing::Test, protected Requests {
protected:
    void TearDown() override
    {
        // The service ends here, so that its log is whole; the sanitizers report into it.
        machine::StopService(machine_.Directory());
        // Read after StopService, so the log holds everything the service wrote. A directory that
        // is gone gives an empty log and no failure.
        std::ifstream log(machine_.Directory() / "service.log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        for (const char* report : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(text.find(report), std::string::npos) << text;
    }

    std::string Path() const { return machine_.InterfacePath(0); }
    // The running service's process, or -1.
    pid_t ServicePid() const
    {
        const auto status = machine::ServiceStatus(machine_.Directory());
        std::smatch pid;
        // The pid is the number after "machine service" at the start of the status; no status or
        // no match gives -1.
        if (!status || !std::regex_search(*status, pid, std::regex(R"(^machine service (\d+))"))) return -1;
        return static_cast<pid_t>(std::stol(pid[1]));
    }
    std::size_t LogLinesWith(const std::string& text) const
    {
        std::ifstream log(machine_.Directory() / "service.log");
        std::size_t count = 0;
        // A line counts once, however often it holds the text.
        for (std::string line; std::getline(log, line);) count += line.find(text) != std::string::npos;
        return count;
    }
    // The card's restart as the console asks for it; 0 when it went through, else the error.
    static DWORD RestartCard()
    {
        // Enumerates device 0 of the card interface, installs a global DICS_PROPCHANGE request on
        // it and applies it.
        HDEVINFO set = SetupDiGetClassDevsA(&machine_tests::kCardInterface, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
        SP_DEVINFO_DATA node{};
        node.cbSize = sizeof node;
        SP_PROPCHANGE_PARAMS change{};
        change.ClassInstallHeader.cbSize = sizeof change.ClassInstallHeader;
        change.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
        change.StateChange = DICS_PROPCHANGE;
        change.Scope = DICS_FLAG_GLOBAL;
        const BOOL done = SetupDiEnumDeviceInfo(set, 0, &node) &&
                          SetupDiSetClassInstallParamsA(set, &node, &change.ClassInstallHeader, sizeof change) &&
                          SetupDiChangeState(set, &node);
        // The && chain stops at the first failing call, and the error is read before
        // SetupDiDestroyDeviceInfoList can change it.
        const DWORD error = done ? 0 : GetLastError();
        SetupDiDestroyDeviceInfoList(set);
        return error;
    }
    // A program's verdict: what its checks found.
    static int Verdict() { return ::testing::Test::HasFailure() ? 1 : 0; }

    // The machine's cards run in its service, for this test as for every program.
    machine_testing::TestMachine machine_{{machine::MakePreset("default")}, {.hosting = machine::CardHosting::Served}};
};

TEST_F(ServicePrograms, AValueOneProgramSetsIsReadByAnotherAndTheFirstIsToldOfTheOthers)
{
    // The children capture path by reference; after the fork, each holds its own copy of it in its
    // memory.
    const std::string path = Path();
    ChildProgram other([&](ProgramLines& test) {
        HANDLE file = OpenCard(path);
        // Waits for "set it", so the change comes only after the test has its mixer open with
        // meters and can be told of it.
        test.Hear();
        Send(file, {CMD_SET_GAIN, 3, CHANNEL_BUS_OUT, static_cast<std::uint32_t>(-9 * 256)});
        test.Say("set");
        test.Hear();
        test.Say(std::to_string(static_cast<std::int32_t>(Send(file, {CMD_GET_GAIN, 4, CHANNEL_BUS_OUT}).p10)));
        test.Hear();
        CloseHandle(file);
        return Verdict();
    });
    HANDLE file = OpenCard(path);
    // Opening the mixer before the other program sets the gain is what lets a notification for
    // channel 3 reach this cookie.
    const std::uint32_t cookie = OpenMixerWithMeters(file);
    other.Say("set it");
    ASSERT_EQ(other.Hear(), "set");
    EXPECT_EQ(static_cast<std::int32_t>(Send(file, {CMD_GET_GAIN, 3, CHANNEL_BUS_OUT}).p10), -9 * 256);
    EXPECT_NE(Meters(file, cookie).changesPending, 0u);
    const NotifyBuffer notes = Notifications(file, cookie);
    // Exactly one note, since the other program set one channel.
    ASSERT_EQ(notes.count, 1u);
    EXPECT_EQ(notes.entries[0].channel, 3u);

    // The other direction: the child reads -2 * 256 = -512 and says "-512".
    Send(file, {CMD_SET_GAIN, 4, CHANNEL_BUS_OUT, static_cast<std::uint32_t>(-2 * 256)});
    other.Say("look");
    EXPECT_EQ(other.Hear(), std::to_string(-2 * 256));
    other.Say("end");
    // The child's exit status is its Verdict, so 0 means none of its checks failed.
    EXPECT_EQ(other.Wait(), 0);
    CloseHandle(file);
}

TEST_F(ServicePrograms, APipeOneProgramHoldsIsRefusedToAnotherUntilItsHolderIsKilled)
{
    const std::string path = Path();
    ChildProgram holder([&](ProgramLines& test) {
        HANDLE file = OpenCard(path);
        const std::uint32_t cookie = Word(file, IOCTL_OPEN_TRANSPORT);
        test.Say(Word(file, IOCTL_RESERVE_PIPES, Bytes(PipeReservation{cookie, 1, 0, 0, 2})) == 0 ? "held" : "refused");
        // Stays up to 60 seconds, long enough that only Kill ends it during the test.
        test.Hear(60);
        return 0;
    });
    ASSERT_EQ(holder.Hear(), "held");
    HANDLE file = OpenCard(path);
    const std::uint32_t cookie = Word(file, IOCTL_OPEN_TRANSPORT);
    const auto reserve = [&] { return Word(file, IOCTL_RESERVE_PIPES, Bytes(PipeReservation{cookie, 1, 0, 0, 2})); };
    // The same reservation as the holder's is refused with 1 while the holder lives.
    EXPECT_EQ(reserve(), 1u);
    EXPECT_EQ(Word(file, IOCTL_CHECK_PIPES, Bytes(PipeCheck{0, 1, 1})), 1u);

    // SIGKILL gives the holder no chance to close its handle or free its pipes, so the service has
    // to notice its death.
    holder.Kill();
    // Polled, as the pipes need not be free the moment Kill returns.
    EXPECT_TRUE(Within(std::chrono::seconds(1), [&] { return reserve() == 0; }))
        << "a killed program's pipes are free within a second";
    CloseHandle(file);
}

TEST_F(ServicePrograms, ATransportOneProgramRunsMovesTheMetersAnotherReads)
{
    const std::string path = Path();
    ChildProgram player([&](ProgramLines& test) {
        HANDLE file = OpenCard(path);
        const std::uint32_t cookie = Word(file, IOCTL_OPEN_TRANSPORT);
        Word(file, IOCTL_RESERVE_PIPES, Bytes(PipeReservation{cookie, 1, 0, 0, 2}));
        // The mapping's address comes back as a 32-bit word and is widened to a pointer; 0 means
        // no mapping, and the body ends with 1.
        auto* samples = reinterpret_cast<std::int32_t*>(
            std::uintptr_t{Word(file, IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, 0, 0, 0, 256}))});
        if (samples == nullptr) return 1;
        // 256 frames of two channels make 512 samples, alternating in sign at a quarter of full
        // scale.
        for (int i = 0; i < 256 * 2; ++i) samples[i] = (i & 1) ? -0x20000000 : 0x20000000;  // -12 dBFS
        Word(file, IOCTL_START_TRANSPORT, U32(cookie));
        test.Say("playing");
        test.Hear(30);
        CloseHandle(file);
        return Verdict();
    });
    HANDLE file = OpenCard(path);
    const std::uint32_t cookie = OpenMixerWithMeters(file);
    // Before the child plays, the pipe meter reads below -100 * 256.
    EXPECT_LT(Meters(file, cookie).pipeLevels[0], -100 * 256) << "silence before";
    ASSERT_EQ(player.Hear(), "playing");
    // -13 * 256 leaves a margin below the level the child writes; up to 5 seconds are allowed for
    // the buffer to be played.
    EXPECT_TRUE(Within(std::chrono::seconds(5), [&] { return Meters(file, cookie).pipeLevels[0] > -13 * 256; }))
        << "the pipe meter shows the other program's audio; it shows " << Meters(file, cookie).pipeLevels[0];
    player.Say("end");
    EXPECT_EQ(player.Wait(), 0);
    CloseHandle(file);
}

TEST_F(ServicePrograms, ARestartIsRefusedWhileAnotherProgramHasTheCardOpenAndGoesThroughAfter)
{
    const std::string path = Path();
    ChildProgram holder([&](ProgramLines& test) {
        HANDLE file = OpenCard(path);
        test.Say(file != INVALID_HANDLE_VALUE ? "open" : "not open");
        test.Hear();
        return CloseHandle(file) ? 0 : 1;
    });
    ASSERT_EQ(holder.Hear(), "open");
    // The holder's open handle makes the restart fail with ERROR_DEVICE_IN_USE.
    EXPECT_EQ(RestartCard(), ERROR_DEVICE_IN_USE);
    holder.Say("close");
    // Waiting reaps the holder after it closed its handle, so the next restart finds the card
    // closed.
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(RestartCard(), 0u);
}

// Each program closes with the card's state as it found it plus its own change; the
// card keeps both, and so does the registry once the service has gone.
TEST_F(ServicePrograms, NothingOneProgramSetsIsLostWhenAnotherCloses)
{
    const std::string path = Path();
    // The two children set different things, and each keeps its handle open until both have set.
    ChildProgram gsif([&](ProgramLines& test) {
        HANDLE file = OpenCard(path);
        Ioctl(file, IOCTL_SET_GSIF_BUFFER_SIZE, U32(512), 0);
        test.Say("set");
        test.Hear();
        CloseHandle(file);
        return Verdict();
    });
    ChildProgram gain([&](ProgramLines& test) {
        HANDLE file = OpenCard(path);
        Send(file, {CMD_SET_GAIN, 2, CHANNEL_BUS_OUT, static_cast<std::uint32_t>(-4 * 256)});
        test.Say("set");
        test.Hear();
        CloseHandle(file);
        return Verdict();
    });
    ASSERT_EQ(gsif.Hear(), "set");
    ASSERT_EQ(gain.Hear(), "set");
    // gain closes first and gsif last, so gsif's close comes after the card already holds a gain
    // that gsif never set.
    gain.Say("close");
    gsif.Say("close");
    EXPECT_EQ(gain.Wait(), 0);
    EXPECT_EQ(gsif.Wait(), 0);

    // The first pass checks the running service and then stops it. The second pass's OpenCard
    // reaches a service started anew, so what it reads must have outlived the stop.
    for (const char* when : {"while the service runs", "after it was stopped and started again"}) {
        SCOPED_TRACE(when);
        HANDLE file = OpenCard(path);
        EXPECT_EQ(Word(file, IOCTL_GET_GSIF_BUFFER_SIZE), 512u);
        EXPECT_EQ(static_cast<std::int32_t>(Send(file, {CMD_GET_GAIN, 2, CHANNEL_BUS_OUT}).p10), -4 * 256);
        CloseHandle(file);
        machine::StopService(machine_.Directory());
    }
}

TEST_F(ServicePrograms, TenProgramsStartingTogetherFindOneServiceWhichEndsAfterThem)
{
    const std::string path = Path();
    std::vector<std::unique_ptr<ChildProgram>> programs;
    for (int i = 0; i < 10; ++i)
        programs.push_back(std::make_unique<ChildProgram>([&](ProgramLines& test) {
            test.Hear();
            HANDLE file = OpenCard(path);
            test.Say(file != INVALID_HANDLE_VALUE ? "open" : "not open");
            test.Hear();
            CloseHandle(file);
            return 0;
        }));
    for (const auto& program : programs) program->Say("go");
    for (const auto& program : programs) EXPECT_EQ(program->Hear(), "open");
    // One start line in the log means the ten racing opens found a single service.
    EXPECT_EQ(LogLinesWith("serving the machine"), 1u);
    const auto status = machine::ServiceStatus(machine_.Directory());
    ASSERT_TRUE(status.has_value());
    // The ten children's files are open; the test itself has none open at this point.
    EXPECT_NE(status->find("\"Zavo24 8x8\" (4&1a2b3c4d&0&2010): 10 open files"), std::string::npos) << *status;

    const pid_t service = ServicePid();
    for (const auto& program : programs) program->Say("end");
    for (const auto& program : programs) EXPECT_EQ(program->Wait(), 0);
    // Timed from the last reap, so the wait it measures starts after every program is gone.
    const auto lastWent = Clock::now();
    EXPECT_FALSE(ProcessGone(service)) << "it stays a while after the last program";
    EXPECT_TRUE(Within(std::chrono::seconds(8), [&] { return ProcessGone(service); }));
    // Together with the checks above: the service stays at least 3 seconds after the last program
    // and ends within 8.
    EXPECT_GE(Clock::now() - lastWent, std::chrono::seconds(3));
}

// As a card that stalls: requests fail at once, waits for its periods time out; the
// next open starts a new service.
TEST_F(ServicePrograms, AKilledServiceFailsItsProgramsRequestsAndTheNextOpenStartsAnother)
{
    HANDLE file = OpenCard(Path());
    // A running transport with a reserved pipe, an event and a mapped buffer, so the service's
    // clock has something to signal.
    const std::uint32_t cookie = Word(file, IOCTL_OPEN_TRANSPORT);
    Word(file, IOCTL_RESERVE_PIPES, Bytes(PipeReservation{cookie, 1, 0, 0, 2}));
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The event handle travels in the record as a 32-bit value.
    const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event));
    ASSERT_EQ(Word(file, IOCTL_SET_TRANSPORT_EVENT, Bytes(TransportEventRecord{cookie, handle})), 0u);
    Word(file, IOCTL_MAP_PIPE_BUFFER, Bytes(PipeBufferRequest{cookie, 0, 0, 0, 256}));
    ASSERT_EQ(Word(file, IOCTL_START_TRANSPORT, U32(cookie)), 0u);
    EXPECT_EQ(WaitForSingleObject(event, 2000), WAIT_OBJECT_0) << "the service's clock sets this program's event";

    const pid_t service = ServicePid();
    ASSERT_GT(service, 0);
    // SIGKILL stops the service without any chance to tidy up.
    ASSERT_EQ(::kill(service, SIGKILL), 0);
    ASSERT_TRUE(Within(std::chrono::seconds(5), [&] { return ProcessGone(service); }));
    const Reply failed = Ioctl(file, IOCTL_GET_DRIVER_VERSION, {}, 4);
    EXPECT_EQ(failed.ok, FALSE);
    EXPECT_EQ(failed.error, ERROR_DEVICE_NOT_CONNECTED);
    // Cleared so that any later signal would show; with the service gone, none comes within 100
    // ms.
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 100), WAIT_TIMEOUT);
    // Closing a handle whose service is gone still succeeds.
    EXPECT_TRUE(CloseHandle(file));
    CloseHandle(event);

    file = OpenCard(Path());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Ioctl(file, IOCTL_GET_DRIVER_VERSION, {}, 4).ok, TRUE);
    // A different pid shows that this open started a new service.
    EXPECT_NE(ServicePid(), service);
    CloseHandle(file);
}

TEST_F(ServicePrograms, TheServiceEndsAtOnceWhenItsDirectoryGoes)
{
    HANDLE file = OpenCard(Path());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    const pid_t service = ServicePid();
    ASSERT_GT(service, 0);
    // Removing the directory alone must end the service within 2 seconds, though no program told
    // it to stop.
    std::filesystem::remove_all(machine_.Directory());
    EXPECT_TRUE(Within(std::chrono::seconds(2), [&] { return ProcessGone(service); }));
    std::filesystem::create_directories(machine_.Directory());  // for the machine's own end
}

}  // namespace
