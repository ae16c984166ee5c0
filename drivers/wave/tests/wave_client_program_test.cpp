// The wave-client program as a user runs it: a child process on the test's
// machine directory (it inherits ZAVO_MACHINE), whose cards the machine
// service runs, streaming in real time.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "wave_fixture.h"
#include "win32_testing/temp_machine_dir.h"

namespace {

// The child's exit code, or -1 when the pipe could not be opened or the child did not exit
// normally; output holds both streams, as the command merges them.
struct ProgramRun {
    int status;
    std::string output;  // stdout and stderr
};

// The program with `--driver DRIVER` first, or without when `driver` is empty.
ProgramRun RunProgram(const std::string& arguments, const std::string& driver = kDriverPath)
{
    // The arguments go to the shell as they stand, so spaces split them into words; 2>&1 sends
    // stderr into the same pipe, so errors and usage text land in output too.
    const std::string command = std::string(ZAVO_WAVE_CLIENT_PATH) + (driver.empty() ? "" : " --driver " + driver) +
                                " " + arguments + " 2>&1";
    // Starts at -1 with no output, which is what the caller gets if popen fails.
    ProgramRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe)) run.output += chunk;
    const int status = pclose(pipe);
    // A child ended by a signal reports -1, the same as a failed popen, so no exit code can be
    // mistaken for it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

class WaveClientProgramTest : public WaveTest {
protected:
    // The cards are served by the machine service rather than run in the test, so the child
    // process reaches the same cards through the machine directory it inherits.
    WaveClientProgramTest() { Boot({machine::MakePreset("default")}, {.hosting = machine::CardHosting::Served}); }
};

TEST_F(WaveClientProgramTest, ListsEveryDeviceOfTheDefaultMachine)
{
    // What the driver lists, through the test's own client.
    std::vector<std::string> outs, ins;
    {
        // The names come from the test's own client, so the program's listing is checked against
        // the driver rather than against fixed text.
        hosts::WaveClient& client = Load();
        outs = Names(client.ListDevices(WaveDirection::Out));
        ins = Names(client.ListDevices(WaveDirection::In));
        // The driver is unloaded before the child runs, so the test holds no loaded driver while
        // the program loads its own.
        Unload();
    }
    // Asserted rather than expected, so the loop below never indexes past the eight names.
    ASSERT_EQ(outs.size(), 8u);
    ASSERT_EQ(ins.size(), 8u);
    const ProgramRun run = RunProgram("list");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("8 wave-out devices\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("8 wave-in devices\n"), std::string::npos) << run.output;
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NE(run.output.find("  " + std::to_string(i) + ": " + outs[i] + ", 2 channels, formats 0x00000FFF"),
                  std::string::npos)
            << outs[i];
        EXPECT_NE(run.output.find("  " + std::to_string(i) + ": " + ins[i] + ", 2 channels"), std::string::npos)
            << ins[i];
    }
}

TEST_F(WaveClientProgramTest, PlaysATone)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the card reads what the host writes unsynchronised, as a card's DMA does";
#endif
    // Device 0 for one second, as the expected line shows.
    const ProgramRun run = RunProgram("play 0 1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("played 1.0 s of a 1000 Hz tone at -12 dBFS on wave-out device 0"), std::string::npos)
        << run.output;
}

// The default card's inputs 0 and 1 carry tones at -30 and -30.5 dBFS.
TEST_F(WaveClientProgramTest, RecordsThePeakOfEachChannel)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the card reads what the host writes unsynchronised, as a card's DMA does";
#endif
    const ProgramRun run = RunProgram("record 0 1");
    EXPECT_EQ(run.status, 0) << run.output;
    std::smatch match;
    // Each group takes a negative decimal, and the search fails if either channel is missing; the
    // tolerance is 0.3 dB.
    ASSERT_TRUE(std::regex_search(run.output, match, std::regex(R"(left (-[0-9.]+) dBFS, right (-[0-9.]+) dBFS)")))
        << run.output;
    EXPECT_NEAR(std::stod(match[1]), -30.0, 0.3);
    EXPECT_NEAR(std::stod(match[2]), -30.5, 0.3);
}

TEST_F(WaveClientProgramTest, ABadDeviceOrDriverIsReportedAndFails)
{
    const struct {
        std::string arguments;
        std::string error;
    } cases[] = {
        {"play 99 1", "open of wave-out device 99: MMSYSERR_BADDEVICEID"},
        {"record 99 1", "open of wave-in device 99: MMSYSERR_BADDEVICEID"},
        {"play", "usage: wave-client"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.output.find(c.error), std::string::npos) << c.arguments << ": " << run.output;
    }
    // A driver that cannot be loaded exits with 1, which is not the 2 that the usage errors in the
    // next test give.
    const ProgramRun run = RunProgram("list", "/nonexistent/Zavo24Wave.dll");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot load the wave driver /nonexistent/Zavo24Wave.dll: ERROR_MOD_NOT_FOUND (126)"),
              std::string::npos)
        << run.output;
}

TEST_F(WaveClientProgramTest, GivesItsUsageWhenAskedAndNamesAWrongCommandLine)
{
    const struct {
        const char* arguments;
        int status;
        const char* output;
    } cases[] = {
        {"--help", 0, "usage: wave-client [--driver PATH] list\n"},
        {"-h", 0, "usage: wave-client [--driver PATH] list\n"},
        {"play 0", 2, "usage: wave-client"},
        {"play 0 soon", 2, "usage: wave-client"},
    };
    for (const auto& c : cases) {
        // An empty driver adds no --driver option, so only the command line itself is parsed.
        const ProgramRun run = RunProgram(c.arguments, "");
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << ": " << run.output;
    }
}

TEST_F(WaveClientProgramTest, AMachineDirectoryThatIsAFileIsReportedOnceAndKept)
{
    const std::filesystem::path file = Machine().Directory() / "settings";
    std::ofstream(file) << "the user's own file\n";
    ProgramRun run;
    {
        // The block limits elsewhere to the one run of the program.
        const win32_testing::MachineAt elsewhere(file);
        run = RunProgram("list");
    }
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so the message must appear exactly once with nothing else
    // around it.
    EXPECT_EQ(run.output, "wave-client: the machine directory " + file.string() + " is not a directory\n");
    std::ifstream kept(file);
    // The file still holds exactly what the test wrote.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file\n");
}
