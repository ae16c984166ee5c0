// zavo-machine: which cards the simulated computer has, and the service that
// runs their drivers. Lists the card presets and the installed cards, adds a
// card or removes one, so that the console and the drivers can be run
// against other hardware; runs the machine service, shows it and stops it.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "machine/profile.h"
#include "machine/service.h"
#include "serve.h"
#include "win32/machine_dir.h"

namespace {

using Arguments = std::vector<std::string_view>;

// Written to stderr after a reason when the command line is wrong, and to stdout when help is
// asked for.
constexpr char kUsage[] =
    "usage: zavo-machine presets\n"
    "       zavo-machine list\n"
    "       zavo-machine add PRESET [--instance ID] [--name NAME] [--absent]\n"
    "       zavo-machine remove INSTANCE\n"
    "       zavo-machine status\n"
    "       zavo-machine stop\n"
    "       zavo-machine serve [--persist SECONDS]\n"
    "The machine lives in $ZAVO_MACHINE, else ~/.local/state/zavo-machine. Programs start\n"
    "its service when they first open a card; it ends a few seconds after the last one.\n";

// Status 2 means a wrong command line; with an empty reason only the usage text is printed, as
// when no command is given.
int Usage(const std::string& why)
{
    if (!why.empty()) std::fprintf(stderr, "zavo-machine: %s\n", why.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// Status 1 means a refused request; the suffix is added here, so the machine library's messages
// carry only the reason.
int Failure(const std::string& why)
{
    std::fprintf(stderr, "zavo-machine: %s; nothing was changed\n", why.c_str());
    return 1;
}

// The text is put between double quotes without escaping, so a quote inside it is printed as it
// is.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    quoted.append(text).push_back('"');
    return quoted;
}

// A command that takes no arguments, given some.
int Unexpected(std::string_view command, const Arguments& args)
{
    // Names only the first extra argument, even when there are several.
    return Usage("unexpected argument " + Quoted(args.front()) + " after " + std::string(command));
}

void PrintCard(const machine::CardConfig& card)
{
    // The widths are minimums: a longer instance, preset or name pushes the later columns right
    // instead of being cut.
    std::printf("%-18s %-16s family 0x%-4X %-8s \"%s\"\n", card.instance.c_str(), card.preset.c_str(),
                static_cast<unsigned>(card.family), card.present ? "present" : "absent", card.name.c_str());
}

// Reads only the built-in presets, which is why this command skips the machine directory check.
int Presets(const Arguments& args)
{
    if (!args.empty()) return Unexpected("presets", args);
    for (const std::string& name : machine::PresetNames()) {
        const machine::CardConfig card = machine::MakePreset(name);
        std::printf("%-16s family 0x%-4X %2u/%-2u pipes  %s%s\n", name.c_str(), static_cast<unsigned>(card.family),
                    static_cast<unsigned>(card.outputPipes), static_cast<unsigned>(card.inputPipes),
                    card.name.c_str(), card.present ? "" : " (absent)");
    }
    return 0;
}

int List(const Arguments& args)
{
    if (!args.empty()) return Unexpected("list", args);
    const auto machine = machine::CurrentMachine();
    std::printf("machine %s\n", machine->Directory().string().c_str());
    // The cards are printed even when the machine reports problems; the problems then go to stderr
    // and the status becomes 1.
    for (std::size_t i = 0; i < machine->CardCount(); ++i) PrintCard(machine->Config(i));
    if (machine->CardCount() == 0) std::printf("no cards\n");
    if (!machine->Problems().empty()) {
        std::fprintf(stderr, "zavo-machine: %s\n", machine->Problems().c_str());
        return 1;
    }
    return 0;
}

// The first slot's instance that no card of the profile has, also a card the
// machine refuses to run.
std::string FreeInstance()
{
    (void)machine::CurrentMachine();  // a machine that never ran is set up first
    // Reads the profile from disk rather than the running machine's cards, so a refused card still
    // holds its instance; a missing profile counts as no cards.
    const auto profile = machine::LoadProfile(win32::MachineDirectory());
    return machine::FreeInstance(profile ? profile->cards : std::vector<machine::CardConfig>{});
}

int Add(const Arguments& args)
{
    if (args.empty()) return Usage("add needs a preset");
    std::optional<std::string> instance, name;
    bool absent = false;
    // Starts at 1 because args[0] is the preset. A repeated option keeps its last value, and the
    // word after --instance or --name is taken as the value even when it begins with --.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--absent") {
            absent = true;
        } else if (args[i] == "--instance" || args[i] == "--name") {
            if (i + 1 == args.size()) return Usage(std::string(args[i]) + " needs a value");
            (args[i] == "--instance" ? instance : name) = std::string(args[i + 1]);
            ++i;
        } else {
            return Usage("unexpected argument " + Quoted(args[i]));
        }
    }
    try {
        // The instance is picked only when none was given; an explicit empty one stays empty.
        if (!instance) instance = FreeInstance();
        // An unknown preset, a bad instance or name, or a duplicate instance at install all throw,
        // and each becomes status 1 with no change made.
        machine::CardConfig card = machine::MakePreset(std::string(args[0]), *instance);
        card.instance = *instance;  // as given: an empty one is refused, not made the preset's own
        if (name) card.name = *name;
        if (absent) card.present = false;
        machine::InstallCard(card);
        std::printf("added ");
        PrintCard(card);
        return 0;
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
}

int Remove(const Arguments& args)
{
    // Exactly one instance; none or several is a wrong command line.
    if (args.size() != 1) return Usage("remove needs one instance");
    try {
        const machine::CardConfig card = machine::UninstallCard(args[0]);
        std::printf("removed ");
        PrintCard(card);
        return 0;
    } catch (const std::exception& error) {
        return Failure(error.what());
    }
}

int Status(const Arguments& args)
{
    if (!args.empty()) return Unexpected("status", args);
    const auto directory = win32::MachineDirectory();
    // The service's own report is printed unchanged; both branches exit 0.
    if (const auto status = machine::ServiceStatus(directory)) {
        std::fputs(status->c_str(), stdout);
        return 0;
    }
    std::printf("no machine service is running for %s\n", directory.string().c_str());
    return 0;
}

int Stop(const Arguments& args)
{
    if (!args.empty()) return Unexpected("stop", args);
    const auto directory = win32::MachineDirectory();
    try {
        // An empty result means no service was running; a ServiceError is printed without the
        // "nothing was changed" suffix.
        if (const auto pid = machine::StopService(directory)) {
            std::printf("stopped the machine service %ld\n", *pid);
            return 0;
        }
    } catch (const machine::ServiceError& error) {
        std::fprintf(stderr, "zavo-machine: %s\n", error.what());
        return 1;
    }
    std::printf("no machine service is running for %s\n", directory.string().c_str());
    return 0;
}

// Passes Usage in, so errors on the serve command line look and exit like those of the other
// commands.
int Serve(const Arguments& args) { return zavo_machine::Serve(args, Usage); }

struct Command {
    std::string_view name;
    int (*run)(const Arguments& args);
    // When set, main checks that the directory is usable before the command runs.
    bool usesMachine;  // reads or changes the machine directory
};

// Matched by exact name in order; a name not listed falls through to the unknown-command usage.
constexpr Command kCommands[] = {
    {"presets", Presets, false},
    {"list", List, true},
    {"add", Add, true},
    {"remove", Remove, true},
    {"status", Status, true},
    {"stop", Stop, true},
    {"serve", Serve, true},
};

bool AsksForHelp(std::string_view argument)
{
    return argument == "help" || argument == "--help" || argument == "-h";
}

}  // namespace

int main(int argc, char** argv)
{
    // No command at all prints the usage alone and exits 2.
    if (argc < 2) return Usage("");
    const std::string_view name = argv[1];
    // Holds the words after the command; the program name and the command are left out.
    const Arguments args(argv + 2, argv + argc);
    // Help is recognised only as the first word; after add, for example, "help" would be taken as
    // a preset name.
    if (AsksForHelp(name)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        // A directory that cannot hold the machine is reported once, by the check.
        if (command.usesMachine && !win32::MachineDirectoryUsable(win32::MachineDirectory())) return 1;
        // The directory check comes before the command's own argument checks, so "list extra" on
        // an unusable directory exits 1, not 2.
        return command.run(args);
    }
    return Usage("unknown command " + Quoted(name));
}
