// The zavo-machine command, run as a user runs it, on a machine of the
// test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "machine/machine.h"
#include "machine/profile.h"
#include "machine/service.h"
#include "setupapi_test_support.h"
#include "win32_testing/temp_machine_dir.h"

namespace {

// Result of one run of the tool through the shell; the tests compare its exit status and
// everything it printed.
struct ToolRun {
    // Stays -1 when the shell could not be started or the tool did not exit normally, so it never
    // equals the 0, 1 or 2 the tests expect.
    int status = -1;
    std::string output;  // stdout and stderr together
};

// Runs the tool as a shell command line, so the single quotes in the tests' arguments keep
// characters such as & and # from the shell; 2>&1 puts the tool's usage and error text into the
// same output.
ToolRun Command(const std::string& arguments)
{
    ToolRun run;
    std::FILE* pipe = ::popen((std::string("'") + ZAVO_MACHINE_TOOL + "' " + arguments + " 2>&1").c_str(), "r");
    // On failure the run keeps status -1 and empty output, so every expectation on it fails.
    if (pipe == nullptr) return run;
    // fgets reads at most 511 bytes at a time; longer lines arrive in several pieces and are
    // joined, so the output is complete.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = ::pclose(pipe);
    // Only a normal exit gives its code; a run ended by a signal is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ProfileText(const std::filesystem::path& directory)
{
    return machine_tests::FileText(machine::ProfilePath(directory));
}

// Each test gets its own machine directory from win32_testing::MachineTest, and machine().path()
// is that directory.
class ToolZavoMachine : public win32_testing::MachineTest {
protected:
    // Shuts down the machine this process booted and stops the service for the test's directory,
    // so a service started by a command or by an opened card does not carry over into the next
    // test.
    void TearDown() override
    {
        machine::ShutDownMachine();
        machine::StopService(machine().path());
    }
};

// On an untouched machine, list shows the default card with its instance and name.
TEST_F(ToolZavoMachine, ListsPresetsAndTheDefaultMachine)
{
    const ToolRun presets = Command("presets");
    EXPECT_EQ(presets.status, 0);
    for (const std::string& name : machine::PresetNames()) EXPECT_NE(presets.output.find(name), std::string::npos);

    const ToolRun list = Command("list");
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("4&1a2b3c4d&0&2010  default"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("\"Zavo24 8x8\""), std::string::npos) << list.output;
}

// After two adds the profile holds the default card and both new ones in order; the card from the
// "absent" preset is expected at ...2020 and not present.
TEST_F(ToolZavoMachine, AddsAndRemovesCardsThatProgramsThenSee)
{
    ToolRun run = Command("add tarnex-a0 --name 'Booth B'");
    ASSERT_EQ(run.status, 0) << run.output;
    run = Command("add absent");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto profile = machine::LoadProfile(machine().path());
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->cards.size(), 3u);
    EXPECT_EQ(profile->cards[1].name, "Booth B");
    EXPECT_EQ(profile->cards[2].instance, "4&1a2b3c4d&0&2020");
    EXPECT_FALSE(profile->cards[2].present);

    // Without the reboot this process would still see the cards it read before the commands
    // changed the profile.
    machine::RebootMachine();  // this process starts after the command
    EXPECT_EQ(machine_tests::CardPaths(),
              (std::vector<std::string>{machine::InterfacePath(profile->cards[0]),
                                        machine::InterfacePath(profile->cards[1]),
                                        machine::InterfacePath(profile->cards[2])}));
    // DIGCF_PRESENT drops the card that is not present, leaving 2 of the 3 interfaces.
    EXPECT_EQ(machine_tests::CardPaths(DIGCF_DEVICEINTERFACE | DIGCF_PRESENT).size(), 2u);

    // The instance ...2018 is the card named Booth B, and remove prints the card it took out.
    run = Command("remove '4&1a2b3c4d&0&2018'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Booth B"), std::string::npos);
    machine::RebootMachine();
    EXPECT_EQ(machine_tests::CardPaths(), (std::vector<std::string>{machine::InterfacePath(profile->cards[0]),
                                                                    machine::InterfacePath(profile->cards[2])}));
    // Removing a card also deletes its device's enumeration key, not only its interface.
    EXPECT_FALSE(machine_tests::KeyExists(machine_tests::EnumKeyOf(machine::DeviceInstanceId(profile->cards[1]))));
}

// Every case is checked for status, message and a byte-for-byte unchanged profile.
TEST_F(ToolZavoMachine, ABadRequestSaysWhyAndChangesNothing)
{
    // list runs first so the machine is set up before the profile text is taken as the reference.
    ASSERT_EQ(Command("list").status, 0);
    const std::string before = ProfileText(machine().path());
    struct Case {
        std::string arguments;
        int status;
        const char* expected;
    };
    // Status 1 is a refused request, 2 a wrong command line and 0 help; the upper-case instance
    // shows that a duplicate is found regardless of case, and 128 characters is one more than the
    // name limit.
    const Case cases[] = {
        {"add nonesuch", 1, "unknown card preset \"nonesuch\"; nothing was changed"},
        {"add default --instance '4&1a2b3c4d&0&2010'", 1,
         "a card with instance \"4&1a2b3c4d&0&2010\" is installed already; nothing was changed"},
        {"add zavo24-10 --instance '4&1A2B3C4D&0&2010'", 1,
         "a card with instance \"4&1a2b3c4d&0&2010\" is installed already; nothing was changed"},
        {"add zavo24-10 --name ''", 1, "the name is empty; nothing was changed"},
        {"add zavo24-10 --instance", 2, "zavo-machine: --instance needs a value\nusage:"},
        {"add zavo24-10 --name", 2, "zavo-machine: --name needs a value\nusage:"},
        {"add zavo24-10 --present", 2, "zavo-machine: unexpected argument \"--present\"\nusage:"},
        {"list extra", 2, "zavo-machine: unexpected argument \"extra\" after list\nusage:"},
        {"presets extra", 2, "zavo-machine: unexpected argument \"extra\" after presets\nusage:"},
        {"-h", 0, "usage: zavo-machine presets"},
        {"--help", 0, "usage: zavo-machine presets"},
        {"help", 0, "usage: zavo-machine presets"},
        {"add default --instance 'a#b'", 1, "holds a character"},
        {"add default --instance ''", 1, "the instance is empty"},
        {"add zavo24-10 --name " + std::string(128, 'n'), 1, "the name is longer than 127"},
        {"remove '9&9&9'", 1, "no card has the instance \"9&9&9\"; nothing was changed"},
        {"remove", 2, "remove needs one instance"},
        {"fly", 2, "unknown command \"fly\""},
        {"", 2, "usage:"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Command(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.arguments << "\n" << run.output;
        // Holds for the help and usage cases too, which never reach the profile.
        EXPECT_EQ(ProfileText(machine().path()), before) << c.arguments;
    }
}

// The service that runs the cards: shown, following the cards the command adds, stopped.
TEST_F(ToolZavoMachine, ShowsTheServiceItsProgramsAndCardsAndStopsIt)
{
    // status prints this line and still exits 0 when no service runs.
    const std::string none = "no machine service is running for " + machine().path().string();
    EXPECT_NE(Command("status").output.find(none), std::string::npos);

    // Opening a card is what starts the service, so from here on status has something to show.
    HANDLE file = machine_tests::OpenCard(machine::InterfacePath(machine::MakePreset("default")));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ToolRun run = Command("status");
    EXPECT_EQ(run.status, 0);
    // The service lists this test process under its pid, with one open file for the handle just
    // opened.
    EXPECT_NE(run.output.find("programs:\n  " + std::to_string(::getpid()) + " machine_tests: 1 open file\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\"Zavo24 8x8\" (4&1a2b3c4d&0&2010): 1 open file"), std::string::npos) << run.output;

    // A card added while the service runs is served at once.
    ASSERT_EQ(Command("add tarnex-a0").status, 0);
    // The reboot lets this process see the card the command added, at index 1 of the card paths.
    machine::RebootMachine();
    HANDLE added = machine_tests::OpenCard(machine_tests::CardPaths().at(1));
    EXPECT_NE(added, INVALID_HANDLE_VALUE);
    CloseHandle(added);

    run = Command("stop");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("stopped the machine service "), std::string::npos) << run.output;
    DWORD returned = 0, version = 0;
    // After stop, the handle that is still open gets ERROR_DEVICE_NOT_CONNECTED instead of an
    // answer.
    EXPECT_EQ(DeviceIoControl(file, 0x1D2000, nullptr, 0, &version, 4, &returned, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    CloseHandle(file);
    EXPECT_NE(Command("status").output.find(none), std::string::npos);
    // stop with no service running prints the same line as status.
    EXPECT_NE(Command("stop").output.find(none), std::string::npos);
}

// In the foreground, --persist 0.2 ends the service after 200 ms with no program; a missing,
// non-numeric or negative value, or any extra word, gives status 2 and usage.
TEST_F(ToolZavoMachine, ServesInTheForegroundUntilNoProgramCameForItsPersistence)
{
    ToolRun run = Command("serve --persist 0.2");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("serving the machine " + machine().path().string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("no program for 200 ms"), std::string::npos) << run.output;
    for (const char* wrong : {"serve --persist x", "serve --persist -1", "serve --persist", "serve now"}) {
        run = Command(wrong);
        EXPECT_EQ(run.status, 2) << wrong;
        EXPECT_NE(run.output.find("usage:"), std::string::npos) << wrong;
    }
}

// A card the machine refuses to run still holds its instance: a new card
// gets the next free one.
TEST_F(ToolZavoMachine, ANewCardNeverTakesTheInstanceOfACardInTheProfile)
{
    // A card with 99 output pipes is kept in the profile even though the machine refuses to run
    // it.
    machine::CardConfig refused = machine::MakePreset("zavo24-10", machine::SlotInstance(1));
    refused.outputPipes = 99;  // more than a card has
    machine::SaveProfile(machine().path(), machine::Profile{{machine::MakePreset("default"), refused}});
    const ToolRun list = Command("list");
    EXPECT_EQ(list.status, 1);
    // list still exits 1 when the profile holds a card the machine refuses, and names that card
    // and the limit it breaks.
    EXPECT_NE(list.output.find("card 4&1a2b3c4d&0&2018: output-pipes 99 is above 64"), std::string::npos)
        << list.output;

    const ToolRun add = Command("add zavo24-20");
    ASSERT_EQ(add.status, 0) << add.output;
    const auto profile = machine::LoadProfile(machine().path());
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->cards.size(), 3u);
    // The new card skips ...2018, held by the refused card, and takes ...2020.
    EXPECT_EQ(profile->cards[2].instance, "4&1a2b3c4d&0&2020");
}

// A machine directory that cannot hold a machine: every command that uses it
// says so once and ends with status 1, and the user's file stays as it was.
TEST_F(ToolZavoMachine, AMachineDirectoryThatIsNoDirectoryIsReportedOnceAndKept)
{
    // The places are the file itself and a path beneath it, so one cannot be used as a directory
    // and the other cannot be created.
    const std::filesystem::path file = machine().path() / "settings";
    const struct {
        std::filesystem::path directory;
        std::string reason;
    } places[] = {{file, "is not a directory"}, {file / "machine", "cannot be made (Not a directory)"}};
    for (const auto& place : places) {
        for (const char* arguments : {"list", "add zavo24-10", "remove '4&1a2b3c4d&0&2010'", "status", "stop"}) {
            SCOPED_TRACE(place.directory.string() + " " + arguments);
            // The file is written again for each command, so any change a command made would show
            // at that command.
            std::ofstream(file) << "the user's own file\n";
            // Points the machine directory at the place for the scope of this iteration only.
            const win32_testing::MachineAt elsewhere(place.directory);
            const ToolRun run = Command(arguments);
            EXPECT_EQ(run.status, 1);
            // The whole output is this single line: the check in main reports the directory and
            // returns 1 before the command itself runs.
            EXPECT_EQ(run.output,
                      "zavo-machine: the machine directory " + place.directory.string() + " " + place.reason + "\n");
            EXPECT_EQ(machine_tests::FileText(file), "the user's own file\n");
        }
    }
}

}  // namespace

namespace {

TEST_F(ToolZavoMachine, AProfileThatCannotBeReadIsReportedAndKept)
{
    const std::string broken = "[card]\npreset = default\ninstance = x\npresent = often\n";
    {
        std::ofstream file(machine::ProfilePath(machine().path()));
        file << broken;
    }
    const ToolRun list = Command("list");
    EXPECT_EQ(list.status, 1);
    EXPECT_NE(list.output.find("line 4: present: expected yes or no"), std::string::npos) << list.output;
    const ToolRun add = Command("add zavo24-20");
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.output.find("nothing was changed"), std::string::npos) << add.output;
    EXPECT_EQ(ProfileText(machine().path()), broken);
}

}  // namespace
