// Registration and unregistration of the driver, through regsvr's own
// function and as a program of its own: the keys, their exact bytes, what a
// second registration keeps, and the failures shown to the user.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include "asio_driver_fixture.h"
#include "win32_testing/file_refusals.h"
#include "win32_testing/temp_machine_dir.h"

namespace {

// The programs these tests start are served by the test's own cards, on their
// real-time clock as a program's are.
class Registration : public AsioDriverTest {
protected:
    // Tests that need other cards call Boot again, as the driver-error test at the end does.
    Registration() { Boot({machine::MakePreset("default")}, {.clock = machine::ClockMode::RealTime}); }

    // Runs the library's register or unregister export. It returns whether the export was reached
    // and the HRESULT it gave.
    static hosts::ServerCallResult Call(const std::string& path, hosts::ServerCall call)
    {
        return hosts::CallServerRegistration(path, call);
    }
    // The driver's file copied under another name: a module that cannot find itself by its own name.
    std::string RenamedCopy()
    {
        // std::filesystem::copy_file throws if the target already exists, so a test calls this at
        // most once.
        const auto copy = Machine().Directory() / "Renamed.dll";
        std::filesystem::copy_file(kDriverPath, copy);
        return copy.string();
    }
    // Checks for exactly one message box: it has no owner window, has only an OK button, and is
    // captioned with the driver's name.
    void ExpectOneBox(const std::string& text)
    {
        const auto boxes = desktop_->Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "ASIO Zavo PCI");
        EXPECT_EQ(boxes[0].type, MB_OK);
    }
    // A program run on this machine: its exit code, its output in `output`.
    static int Run(const char* program, const std::string& arguments, std::string& output)
    {
        // The program is single-quoted so that a path with spaces survives the shell. The
        // arguments are not quoted, so callers quote their paths themselves. stderr is merged so
        // that `output` holds both streams.
        const std::string command = std::string("'") + program + "' " + arguments + " 2>&1";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        char buffer[256];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static int RunRegsvr(const std::string& arguments, std::string& output)
    {
        return Run(ZAVO_REGSVR_PATH, arguments, output);
    }
    // A streaming run of the host program, made again while every half it missed was the
    // system's to blame (the card's clock or the switch thread's wake came late, as
    // --report-late tells), three runs at most. `systemLate`: even the last one's were.
    struct StreamRun {
        // Stays -1 only if Run itself failed.
        int status = -1;
        std::string output;
        bool systemLate = false;
    };
    static StreamRun RunStream(const std::string& arguments)
    {
        StreamRun run;
        // At most three attempts. A run that failed for any other reason is returned at once.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Run appends, so each attempt's output starts empty.
            run.output.clear();
            run.status = Run(ZAVO_ASIO_HOST_PATH, arguments + " --report-late", run.output);
            unsigned late = 0, before = 0, clock = 0, wake = 0, driver = 0, unnoted = 0;
            const auto at = run.output.find("Late halves: ");
            // Blames the system only if the run failed with status 1 and the report line parsed
            // all six numbers. At least one half must also be late, and none may be blamed on the
            // switch before, the driver or nothing noted. For example, "Late halves: 3 (… before:
            // 0, … clock: 2, … wake: 1, … driver: 0, not noted: 0)" retries, but driver: 1 returns
            // the failure as it is.
            run.systemLate =
                run.status == 1 && at != std::string::npos &&
                std::sscanf(run.output.c_str() + at,
                            "Late halves: %u (the switch before: %u, the card's clock: %u, the system's wake: %u, "
                            "the driver: %u, not noted: %u)",
                            &late, &before, &clock, &wake, &driver, &unnoted) == 6 &&
                late != 0 && before + driver + unnoted == 0;
            // After the third attempt, `systemLate` can still be true; the callers then skip
            // rather than fail.
            if (!run.systemLate) break;
        }
        return run;
    }
};

// Checks the two class-key values and the three driver-key values: their root, key, value name,
// type and text.
TEST_F(Registration, WritesTheFiveValuesWithTheirExactBytes)
{
    Register();
    struct Expected {
        HKEY root;
        const char* key;
        const char* value;
        std::string text;
    };
    const Expected expected[] = {
        {HKEY_CLASSES_ROOT, kClassKey, nullptr, "ASIO Zavo PCI"},
        {HKEY_CLASSES_ROOT, kServerKey, nullptr, LowerCase(kDriverPath)},
        {HKEY_CLASSES_ROOT, kServerKey, "ThreadingModel", "Apartment"},
        {HKEY_LOCAL_MACHINE, kDriverKey, "CLSID", kClsidText},
        {HKEY_LOCAL_MACHINE, kDriverKey, "Description", "ASIO Zavo PCI"},
    };
    for (const Expected& e : expected) {
        const auto value = ReadValue(e.root, e.key, e.value);
        // Stops at the first missing value, naming its key and value ("(default)" for the unnamed
        // value).
        ASSERT_TRUE(value) << e.key << " " << (e.value ? e.value : "(default)");
        EXPECT_EQ(value->type, REG_SZ);
        // strlen bytes, no terminator.
        EXPECT_EQ(AsText(value->bytes), e.text);
    }
    // Registering writes no settings key.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
}

TEST_F(Registration, AgainFromTheSamePathKeepsTheClassButNotTheSettings)
{
    Register();
    // A value no registration writes. If it survives, the class key was left in place rather than
    // written again.
    WriteString(HKEY_CLASSES_ROOT, kClassKey, "Marker", "kept");
    StoreSetting("Sample rate", 48000);
    Register();
    EXPECT_TRUE(ReadValue(HKEY_CLASSES_ROOT, kClassKey, "Marker"));
    // A second registration from the same path keeps the class key but removes the stored
    // settings.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
    const auto clsid = ReadValue(HKEY_LOCAL_MACHINE, kDriverKey, "CLSID");
    ASSERT_TRUE(clsid);
    EXPECT_EQ(AsText(clsid->bytes), kClsidText);
}

TEST_F(Registration, ClassKeysNamingAnotherServerAreWrittenAgain)
{
    struct Case {
        const char* what;
        std::optional<std::string> storedPath;  // nothing: no InprocServer32 value
        bool keptAsItIs;
    };
    const std::string ours = LowerCase(kDriverPath);
    std::string upper = kDriverPath;
    // The cast to unsigned char keeps std::toupper defined for characters above 127.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const Case cases[] = {
        {"the same path", ours, true},
        {"the same path in capitals", upper, true},
        {"another path", "/elsewhere/asiozavowdm.dll", false},
        {"our path with more after it", ours + ".old", false},
        {"no path", std::nullopt, false},
        // A value that fills the whole path buffer: compared within it, never past it.
        {"360 bytes of path", std::string(360, 'a'), false},
        {"more than the buffer holds", ours + std::string(400, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts unregistered. It then plants stale markers, including one in a nested
        // key, and then either a server path or, for "no path", only a ThreadingModel, so that the
        // key exists without its default value.
        EXPECT_EQ(Call(kDriverPath, hosts::ServerCall::Unregister).result, S_OK);
        WriteString(HKEY_CLASSES_ROOT, kClassKey, "Marker", "stale");
        WriteString(HKEY_CLASSES_ROOT, (std::string(kClassKey) + "\\Extra\\Deeper").c_str(), "Marker", "stale");
        if (c.storedPath)
            WriteString(HKEY_CLASSES_ROOT, kServerKey, nullptr, *c.storedPath);
        else
            WriteString(HKEY_CLASSES_ROOT, kServerKey, "ThreadingModel", "Both");
        Register();
        EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, kClassKey, "Marker").has_value(), c.keptAsItIs);
        // A rewrite drops the whole class tree, nested keys included. Only a matching path in any
        // letter case keeps it.
        EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, (std::string(kClassKey) + "\\Extra\\Deeper").c_str()), c.keptAsItIs);
        if (!c.keptAsItIs) {
            const auto path = ReadValue(HKEY_CLASSES_ROOT, kServerKey, nullptr);
            ASSERT_TRUE(path);
            // A rewritten key holds the lower-case path and "Apartment", whatever stood there
            // before.
            EXPECT_EQ(AsText(path->bytes), ours);
            const auto model = ReadValue(HKEY_CLASSES_ROOT, kServerKey, "ThreadingModel");
            ASSERT_TRUE(model);
            EXPECT_EQ(AsText(model->bytes), "Apartment");
        }
        // Whatever stood there, the host finds and loads the driver.
        Load();
        EXPECT_TRUE(host_.Unload());
    }
}

TEST_F(Registration, UnregistrationRemovesBothTreesAndNothingElse)
{
    Register();
    StoreSetting("Sample rate", 48000);
    // A key nested under the server key, to show that removal reaches below the keys registration
    // writes.
    WriteString(HKEY_CLASSES_ROOT, (std::string(kServerKey) + "\\Deeper").c_str(), "Marker", "gone too");
    // Another driver's entry under the same parent, which must survive.
    WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Another driver", "CLSID",
                "{00000000-0000-0000-0000-000000000001}");

    const auto result = Call(kDriverPath, hosts::ServerCall::Unregister);
    EXPECT_EQ(result.outcome, hosts::ServerCallResult::Outcome::Called);
    EXPECT_EQ(result.result, S_OK);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDriverKey));
    // The shared CLSID root stays; only this class's key goes.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "CLSID"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO\\Another driver"));
    EXPECT_TRUE(desktop_->Boxes().empty());

    // Nothing left to remove is no failure.
    EXPECT_EQ(Call(kDriverPath, hosts::ServerCall::Unregister).result, S_OK);
    // With the class gone, the host cannot load the driver by name.
    EXPECT_EQ(host_.Load(kDriverName), REGDB_E_CLASSNOTREG);
}

TEST_F(Registration, RenamedLibraryCannotRegister)
{
    const std::string copy = RenamedCopy();
    // Outcome::Called means the export ran. Its failure is the HRESULT 0xFFFFFFFF together with
    // one message box.
    const auto result = Call(copy, hosts::ServerCall::Register);
    EXPECT_EQ(result.outcome, hosts::ServerCallResult::Outcome::Called);
    EXPECT_EQ(static_cast<DWORD>(result.result), 0xFFFFFFFFu);
    ExpectOneBox("Register Server failed ! (-101)");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO"));
    // The copy is not left loaded after the call.
    EXPECT_EQ(GetModuleHandleA("Renamed.dll"), nullptr);
}

TEST_F(Registration, RenamedLibraryCannotUnregister)
{
    Register();
    const auto result = Call(RenamedCopy(), hosts::ServerCall::Unregister);
    EXPECT_EQ(static_cast<DWORD>(result.result), 0xFFFFFFFFu);
    ExpectOneBox("Unregister Server failed ! (-101)");
    // A failed unregistration removes nothing.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kDriverKey));
}

TEST_F(Registration, ClassIdentifierTextThatCannotBeMade)
{
    for (const auto call : {hosts::ServerCall::Register, hosts::ServerCall::Unregister}) {
        // The next CoTaskMemAlloc fails. This is the allocation that StringFromCLSID uses for the
        // text form of the class identifier.
        com_testing::FailNextCoTaskMemAlloc(1);
        EXPECT_EQ(static_cast<DWORD>(Call(kDriverPath, call).result), 0xFFFFFFFFu);
    }
    const auto boxes = desktop_->Boxes();
    // One box per call, in call order.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Register Server failed ! (-103)");
    EXPECT_EQ(boxes[1].text, "Unregister Server failed ! (-103)");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO"));
}

TEST_F(Registration, RegsvrInAnotherProcessAndTheHostInThisOne)
{
    std::string output;
    // Run does not quote arguments, so the path is quoted here.
    EXPECT_EQ(RunRegsvr(std::string("'") + kDriverPath + "'", output), 0) << output;
    EXPECT_NE(output.find("DllRegisterServer in " + std::string(kDriverPath) + " succeeded."), std::string::npos)
        << output;

    // Reads what the other process wrote.
    const auto drivers = hosts::ListAsioDrivers();
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].name, "ASIO Zavo PCI");
    EXPECT_EQ(drivers[0].clsid, kClsidText);
    EXPECT_EQ(drivers[0].description, "ASIO Zavo PCI");
    Load();
    EXPECT_EQ(host_.ServerPath(), LowerCase(kDriverPath));
    EXPECT_EQ(host_.ThreadingModel(), "Apartment");
    EXPECT_EQ(host_.Init(), ASIOTrue);
    EXPECT_TRUE(host_.Unload());

    output.clear();
    // "-u" unregisters, and the list is empty again afterwards.
    EXPECT_EQ(RunRegsvr(std::string("-u '") + kDriverPath + "'", output), 0) << output;
    EXPECT_TRUE(hosts::ListAsioDrivers().empty());

    // What a user is told when it goes wrong.
    output.clear();
    const std::string missing = (Machine().Directory() / "Missing.dll").string();
    // A library that does not exist gives status 1.
    EXPECT_EQ(RunRegsvr(std::string("'").append(missing).append("'"), output), 1);
    EXPECT_NE(output.find("Missing.dll could not be loaded."), std::string::npos) << output;
    output.clear();
    // No arguments give status 2 and the usage.
    EXPECT_EQ(RunRegsvr("", output), 2);
    EXPECT_NE(output.find("usage: regsvr [-u] LIBRARY"), std::string::npos) << output;
}

// On a full disk nothing is registered or removed, and both calls say so.
TEST_F(Registration, OnAFullDiskRegistrationAndRemovalFailAndChangeNothing)
{
    // Runs a call with files capped at 512 bytes. It checks the registry's report on stderr and
    // returns the HRESULT as a DWORD, for comparison with 0xFFFFFFFF.
    const auto onAFullDisk = [&](hosts::ServerCall call) {
        // The cap lasts only until the lambda returns.
        const win32_testing::FileSizeLimit full(512);
        ::testing::internal::CaptureStderr();  // the registry's own report
        const HRESULT result = Call(kDriverPath, call).result;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be saved"), std::string::npos);
        return static_cast<DWORD>(result);
    };
    EXPECT_EQ(onAFullDisk(hosts::ServerCall::Register), 0xFFFFFFFFu);
    ExpectOneBox("Register Server failed ! (-1)");
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kDriverKey));
    EXPECT_TRUE(hosts::ListAsioDrivers().empty());

    // Registered without the cap, so that the failing unregistration has something to keep.
    Register();
    EXPECT_EQ(onAFullDisk(hosts::ServerCall::Unregister), 0xFFFFFFFFu);
    // The first of the two boxes came from the failed registration above.
    ASSERT_EQ(desktop_->Boxes().size(), 2u);
    EXPECT_EQ(desktop_->Boxes()[1].text, "Unregister Server failed ! (-1)");
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kDriverKey));

    // regsvr, a process of its own, on the same full disk.
    EXPECT_EQ(Call(kDriverPath, hosts::ServerCall::Unregister).result, S_OK);
    std::string output;
    int status = 0;
    {
        // The cap is held only around the child's run.
        const win32_testing::FileSizeLimit full(512);
        status = RunRegsvr(std::string("'") + kDriverPath + "'", output);
    }
    EXPECT_EQ(status, 1) << output;
    // regsvr prints the driver's box text with its caption in brackets, then its own failure line.
    for (const std::string& line : {std::string("[ASIO Zavo PCI] Register Server failed ! (-1)\n"),
                                   "DllRegisterServer in " + std::string(kDriverPath) + " failed: 0xFFFFFFFF.\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\nin:\n" << output;
    EXPECT_TRUE(hosts::ListAsioDrivers().empty());
}

// A machine directory that cannot hold a machine: the programs say so once
// and fail, and the user's file stays as it was.
TEST_F(Registration, ProgramsOnAMachineDirectoryThatIsAFileSayItAndFail)
{
    // A plain file standing where the machine directory should be.
    const std::filesystem::path file = Machine().Directory() / "settings";
    const struct {
        const char* program;
        std::string arguments;
        const char* name;
    } runs[] = {{ZAVO_REGSVR_PATH, std::string("'") + kDriverPath + "'", "regsvr"},
                {ZAVO_ASIO_HOST_PATH, "", "asio-host"}};
    for (const auto& run : runs) {
        // The file is written afresh for each program, so each check sees only that program's
        // effect.
        std::ofstream(file) << "the user's own file\n";
        std::string output;
        int status = 0;
        {
            const win32_testing::MachineAt elsewhere(file);
            status = Run(run.program, run.arguments, output);
        }
        EXPECT_EQ(status, 1) << output;
        const std::string report = std::string(run.name) + ": the machine directory " + file.string() +
                                   " is not a directory\n";
        // find equals rfind when the report appears at most once. The next line checks that it
        // appears at all.
        EXPECT_EQ(output.find(report), output.rfind(report)) << "once:\n" << output;
        EXPECT_NE(output.find(report), std::string::npos) << output;
        std::ifstream kept(file);
        // The user's file is unchanged byte for byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file\n");
    }
}

// Each wrong command line named in one line before the usage, status 2; the
// usage asked for, status 0.
TEST_F(Registration, ProgramsNameWhatIsWrongWithTheirCommandLine)
{
    // Each case gives a program, its arguments, the expected status and a piece of text the output
    // must contain.
    const struct {
        const char* program;
        const char* arguments;
        int status;
        const char* output;
    } cases[] = {
        {ZAVO_ASIO_HOST_PATH, "--rate abc", 2, "asio-host: --rate: \"abc\" is not a sample rate\nusage: asio-host"},
        {ZAVO_ASIO_HOST_PATH, "--rate 48000x", 2, "asio-host: --rate: \"48000x\" is not a sample rate\n"},
        {ZAVO_ASIO_HOST_PATH, "--rate -48000", 2, "asio-host: --rate: \"-48000\" is not a sample rate\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream soon", 2, "asio-host: --stream: \"soon\" is not a number of seconds\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --inputs x", 2, "asio-host: --inputs: \"x\" is not a channel list\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --outputs 0,,1", 2, "asio-host: --outputs: \"0,,1\" is not a channel list\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --outputs ''", 2, "asio-host: --outputs: \"\" is not a channel list\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --size 0", 2, "asio-host: --size: \"0\" is not a buffer size in frames\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --size 64.5", 2, "asio-host: --size: \"64.5\" is not a buffer size in frames\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --monitor zz", 2,
         "asio-host: --monitor: \"zz\" is not a route IN:OUT[:DB[:PAN]]\n"},
        {ZAVO_ASIO_HOST_PATH, "--stream 1 --monitor 0:1:-6:2", 2,
         "asio-host: --monitor: \"0:1:-6:2\" is not a route IN:OUT[:DB[:PAN]]\n"},
        {ZAVO_ASIO_HOST_PATH, "--monitor 0:1", 2, "asio-host: --monitor needs --stream\n"},
        {ZAVO_ASIO_HOST_PATH, "--rate", 2, "asio-host: --rate needs a value\n"},
        {ZAVO_ASIO_HOST_PATH, "--loud", 2, "asio-host: unknown option \"--loud\"\n"},
        {ZAVO_ASIO_HOST_PATH, "One Two", 2, "asio-host: unexpected argument \"Two\"\n"},
        {ZAVO_ASIO_HOST_PATH, "--help", 0, "usage: asio-host"},
        {ZAVO_ASIO_HOST_PATH, "-h", 0, "usage: asio-host"},
        {ZAVO_REGSVR_PATH, "--help", 0, "usage: regsvr [-u] LIBRARY\n"},
        {ZAVO_REGSVR_PATH, "-h", 0, "usage: regsvr [-u] LIBRARY\n"},
        {ZAVO_REGSVR_PATH, "--silent ASIOZavoWDM.dll", 2, "regsvr: unknown option \"--silent\"\nusage: regsvr"},
        {ZAVO_REGSVR_PATH, "-u", 2, "regsvr: no library named\nusage: regsvr"},
        {ZAVO_REGSVR_PATH, "One.dll Two.dll", 2, "regsvr: unexpected argument \"Two.dll\"\nusage: regsvr"},
    };
    for (const auto& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.program, c.arguments, output), c.status) << c.arguments << "\n" << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.arguments << "\n" << output;
    }
    // None of these command lines registered anything.
    EXPECT_TRUE(hosts::ListAsioDrivers().empty()) << "nothing was registered";
}

// What a user sees: regsvr, then the host program, each a process of its own.
TEST_F(Registration, HostProgramShowsTheDeviceAndSetsItsRate)
{
    std::string output;
    ASSERT_EQ(RunRegsvr(std::string("'") + kDriverPath + "'", output), 0) << output;
    output.clear();
    // The rate is requested as the last step, after the device listing.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--rate 48000", output), 0) << output;
    for (const char* line : {"  ASIO Zavo PCI  {5B2E7C41-93AD-4F06-8E1B-2C7D90A4F356}  \"ASIO Zavo PCI\"\n",
                             "(threading model Apartment)\n", "Driver name: ASIO Zavo PCI, version 1\n",
                             "Input channels: 10\n", "    9  Zavo24 8x8 S/PDIF2\n", "Output channels: 10\n",
                             "    8  Zavo24 8x8 S/PDIF\n", "Latencies: input 512, output 512 frames\n",
                             "Sample rate: 44100 Hz\n", "Sample rates the cards take: 32000 44100 48000 88200 96000\n",
                             "Clock source 0: Select from console (current)\n", "Direct monitoring: offered\n",
                             "setSampleRate(48000): done; sample rate now 48000 Hz\n",
                             "Released; the driver's library is unloaded.\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\nin:\n" << output;
    // Stored by the other process as its driver object went.
    EXPECT_EQ(StoredSetting("Sample rate"), 48000u);

    output.clear();
    // 12345 is refused with status 1. The rate stays at the 48000 stored by the run before.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--rate 12345", output), 1) << output;
    EXPECT_NE(output.find("setSampleRate(12345): refused; sample rate now 48000 Hz"), std::string::npos) << output;
    output.clear();
    // An unregistered driver name gives status 1 and a hint to run regsvr.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "\"Another driver\"", output), 1) << output;
    EXPECT_NE(output.find("Another driver could not be loaded: 0x80040154; run regsvr first."), std::string::npos)
        << output;
}

// Streaming as a user runs it, in real time on the machine's own clock.
TEST_F(Registration, HostProgramStreamsARampAndReportsEveryHalf)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the card reads what the host writes unsynchronised, as a card's DMA does";
#endif
    std::string output;
    // Before registration, streaming fails with status 1.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--stream 1", output), 1) << output;
    EXPECT_NE(output.find("No ASIO driver is registered: run regsvr first"), std::string::npos) << output;
    output.clear();
    ASSERT_EQ(RunRegsvr(std::string("'") + kDriverPath + "'", output), 0) << output;

    const StreamRun run = RunStream("--rate 48000 --stream 1 --size 2048 --outputs 0,9 --inputs 1");
    // Skipped rather than failed when every attempt's lateness was the system's.
    if (run.systemLate) GTEST_SKIP() << "the system did not keep real time in three runs:\n" << run.output;
    output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    for (const char* line :
         {"Streaming 1 s: a ramp on 2 outputs, 1 inputs, 2048 frames at 48000 Hz (latencies: input 2080, output "
          "2080 frames)\n",
          "Missed or repeated halves: 0\n", "Re-synchronisation requests: 0\n", "Switch thread priority: 15\n",
          "Time-critical scheduling: ", "Released; the driver's library is unloaded.\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\nin:\n" << output;
    unsigned switches = 0;
    const auto at = output.find("Switches: ");
    ASSERT_NE(at, std::string::npos) << output;
    ASSERT_EQ(std::sscanf(output.c_str() + at, "Switches: %u after the 2 pre-fills", &switches), 1) << output;
    // 48000 Hz / 2048 frames ≈ 23.4 periods in one second. The bounds accept 21 to 24 switches,
    // counted after the pre-fills.
    EXPECT_GE(switches, 21u) << "a second is 23.4 periods";
    EXPECT_LE(switches, 24u);

    output.clear();
    // With 10 outputs, the channels are 0 to 9, so 10 does not exist.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--stream 1 --outputs 10", output), 1) << output;
    EXPECT_NE(output.find("No such channel in --outputs 10 or --inputs all (10 outputs, 10 inputs)."),
              std::string::npos)
        << output;
    output.clear();
    // A zero-second stream is a usage error, status 2.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--stream 0", output), 2) << output;
    EXPECT_NE(output.find("usage: asio-host"), std::string::npos) << output;
}

// The control panel with no display to show it on, and a direct-monitoring
// route that stays in the card after the program has gone.
TEST_F(Registration, HostProgramOpensTheControlPanelAndRoutesAMonitor)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the card reads what the host writes unsynchronised, as a card's DMA does";
#endif
    std::string output;
    ASSERT_EQ(RunRegsvr(std::string("'") + kDriverPath + "'", output), 0) << output;
    // In scope for the rest of the test, so each program started below finds no display.
    const NoDisplay noDisplay;
    output.clear();
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--control-panel", output), 0) << output;
    for (const char* line : {"Opening the control panel\n",
                             "[ASIO Zavo WDM] dialog closed as with Escape: there is no display to show it on\n",
                             "Control panel closed: buffer size 512 frames, direct monitoring offered\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\nin:\n" << output;
    // A panel closed as with Escape stores no buffer size.
    EXPECT_FALSE(StoredSetting("Buffer size").has_value()) << "a closed panel writes nothing";
    // The panel alone: what came back, and the settings as stored (the rate by
    // the driver object of the run before).
    output.clear();
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--panel", output), 0) << output;
    for (const char* line : {"controlPanel returned 0 (ASE_OK)\n",
                             "[ASIO Zavo WDM] dialog closed as with Escape: there is no display to show it on\n",
                             "Buffer size now 512 frames, direct monitoring offered\n",
                             "Stored settings: \"Sample rate\" 44100\n",
                             "Released; the driver's library is unloaded.\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\nin:\n" << output;
    // --panel prints nothing of the device listing.
    EXPECT_EQ(output.find("Input channels"), std::string::npos) << "nothing but the panel";
    output.clear();
    // --panel combined with --stream is a usage error.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--panel --stream 1", output), 2) << output;

    // Periods of 2048 frames: the route is the point here, not the timing, which
    // a loaded machine would make late at the default 512.
    StreamRun run = RunStream("--stream 0.5 --size 2048 --outputs 0,1 --inputs 2,3 --monitor 1:1:-6:0.25");
    if (run.systemLate) GTEST_SKIP() << "the system did not keep real time in three runs:\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    // --monitor 1:1 routes input buffer 1 to output buffer 1.
    EXPECT_NE(run.output.find("Direct monitoring, input buffer 1 to output buffer 1: routed\n"), std::string::npos)
        << run.output;
    run = RunStream("--stream 0.5 --size 2048 --outputs 0 --inputs 2 --monitor 1:0");
    if (run.systemLate) GTEST_SKIP() << "the system did not keep real time in three runs:\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    // With --inputs 2 there is only input buffer 0, so input buffer 1 does not exist.
    EXPECT_NE(run.output.find("input buffer 1 to output buffer 0: refused: no such input or output buffer\n"),
              std::string::npos)
        << run.output;
    output.clear();
    // --monitor without --stream is a usage error.
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--monitor 0:0", output), 2) << output;
    EXPECT_NE(output.find("usage: asio-host"), std::string::npos) << output;

    // The card as the next program finds it: input 3 on output bus 1 at -6 dB, a quarter right.
    Load();
    ASSERT_EQ(host_.Init(), ASIOTrue);
    // --inputs 2,3 made input buffer 1 channel 3, and --outputs 0,1 made output buffer 1 channel
    // 1. The route is therefore read as Monitor(3, 1).
    const machine::sim::MixerState mixer = Hooks().Mixer();
    EXPECT_EQ(mixer.Monitor(3, 1).gain, -1536);
    EXPECT_EQ(mixer.Monitor(3, 1).pan, 250u);
    EXPECT_EQ(mixer.Monitor(3, 1).mute, 0u);
}

TEST_F(Registration, HostProgramSaysWhyTheDriverOffersNothing)
{
    // Replaces the constructor's card with one that reports a driver error.
    Boot({machine::MakePreset("driver-error")});
    Register();
    std::string output;
    EXPECT_EQ(Run(ZAVO_ASIO_HOST_PATH, "--stream 1", output), 1) << output;
    EXPECT_NE(output.find("init failed: ASIO Driver open Failure!\nIs a card installed?"), std::string::npos)
        << output;
    // Init failed, so nothing streamed.
    EXPECT_EQ(output.find("Streaming"), std::string::npos) << output;
}

}  // namespace
