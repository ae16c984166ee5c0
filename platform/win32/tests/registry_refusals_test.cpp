// The registry where the file system refuses it: a machine directory that
// cannot hold a hive, a read-only one and a full disk. Every call answers
// with an error, each refusal is reported once, and nothing on disk or in
// the registry changes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <win32_testing/file_refusals.h>
#include <win32_testing/temp_machine_dir.h>
#include <windows.h>

namespace {

// Checks the registry where its machine directory is unusable, read-only or on a full disk.
// Captured stderr is used to count reports, and the hive file and key state are compared before
// and after. Every test starts in a fresh MachineTest directory. UnusableMachineDirectory repoints
// ZAVO_MACHINE with MachineAt. ExpectEveryWriteRefused runs all of kWrites inside a caller-given
// refusing scope, then checks that a write succeeds once the scope is over.
constexpr const char* kTestKey = "SOFTWARE\\Zavo test";

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Newlines are dropped and a trailing one adds no empty line: "a\nb\n" gives "a" then "b", and
    // "" gives nothing.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class RegistryRefusals : public win32_testing::MachineTest {};

struct UnusableCase {
    const char* name;
    const char* below;  // the machine directory below the user's file, or "" for the file itself
    const char* reason;
};

class UnusableMachineDirectory : public RegistryRefusals, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableMachineDirectory, FailsEveryCallReportsItOnceAndLeavesTheFileAlone)
{
    const std::filesystem::path file = machine().path() / "settings";
    std::ofstream(file) << "the user's own file\n";
    // An empty `below` points the machine at the regular file itself; "machine" points below that
    // file, where no directory can be made.
    const std::filesystem::path directory = *GetParam().below ? file / GetParam().below : file;
    const win32_testing::MachineAt elsewhere(directory);

    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_CANTREAD);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_CANTWRITE);
    // A second root key is opened so that any report it raised would show as a second line.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &key), ERROR_CANTREAD);
    const std::vector<std::string> reports = Lines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].ends_with(": the machine directory " + directory.string() + " " + GetParam().reason))
        << reports[0];
    EXPECT_EQ(ReadFile(file), "the user's own file\n");

    // Mended, the directory is taken up.
    std::filesystem::remove(file);
    // Nothing of the earlier refusal may stick: the same path, now free, must take a new hive.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(directory / "registry.hive"));
}

INSTANTIATE_TEST_SUITE_P(Registry, UnusableMachineDirectory,
                         ::testing::Values(UnusableCase{"AFile", "", "is not a directory"},
                                           UnusableCase{"BelowAFile", "machine", "cannot be made (Not a directory)"}),
                         [](const auto& c) { return std::string(c.param.name); });

// The writes a program makes, each on the test key as it was set up: a value
// "Kept" and a subkey "Child".
const struct {
    const char* what;
    std::function<LONG(HKEY)> write;
} kWrites[] = {
    {"a value changed",
     [](HKEY key) { return RegSetValueExA(key, "Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("changed"), 7); }},
    {"a value added",
     [](HKEY key) { return RegSetValueExA(key, "New", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 3); }},
    {"a value deleted", [](HKEY key) { return RegDeleteValueA(key, "Kept"); }},
    {"a key made",
     [](HKEY key) {
         HKEY made = nullptr;
         const LONG result = RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
         // Closes the new key when one was made, so no handle outlives the write.
         if (made) RegCloseKey(made);
         return result;
     }},
    {"a key deleted", [](HKEY key) { return RegDeleteKeyA(key, "Child"); }},
};

// What the writes would change, as this process reads it.
std::string TestKeyState()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "no key";
    char text[32] = {};
    DWORD size = sizeof text;
    // The string keeps every byte returned, so the 9 bytes stored by SetUpTestKey read back as
    // "Kept=as it was".
    std::string state = RegQueryValueExA(key, "Kept", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                                ERROR_SUCCESS
                            ? "Kept=" + std::string(text, size)
                            : "no Kept";
    // Reset because the previous query overwrote size with the length it returned.
    size = sizeof text;
    if (RegQueryValueExA(key, "New", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS)
        state += ", New";
    for (const char* subkey : {"Child", "New"}) {
        HKEY below = nullptr;
        if (RegOpenKeyExA(key, subkey, 0, KEY_READ, &below) != ERROR_SUCCESS) continue;
        state += std::string(", key ") + subkey;
        RegCloseKey(below);
    }
    RegCloseKey(key);
    return state;
}

// Sets the test key up and opens it for the writes.
HKEY SetUpTestKey()
{
    HKEY key = nullptr, child = nullptr;
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that yields
    // an HKEY.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("as it was"), 9), ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExA(key, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
    RegCloseKey(child);
    return key;
}

// Every write answers `error` and changes nothing, in this process or on
// disk, and the refusal is reported on one line holding `report`.
void ExpectEveryWriteRefused(const std::filesystem::path& directory, LONG error, const std::string& report,
                             const std::function<void(const std::function<void()>&)>& refusing)
{
    HKEY key = SetUpTestKey();
    const std::string state = TestKeyState();
    ASSERT_EQ(state, "Kept=as it was, key Child");
    // The snapshot is taken after setup, so the refused writes are measured against a hive that
    // already holds the test key.
    const std::string hive = ReadFile(directory / "registry.hive");

    ::testing::internal::CaptureStderr();
    // The `refusing` callback wraps the loop in the refusing condition and undoes it before
    // returning, so later checks run with writes allowed again.
    refusing([&] {
        for (const auto& write : kWrites) {
            EXPECT_EQ(write.write(key), error) << write.what;
            // State is checked after every write, so one refused write that changed memory cannot
            // be masked by the next.
            EXPECT_EQ(TestKeyState(), state) << write.what;
        }
    });
    const std::vector<std::string> reports = Lines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(reports.size(), 1u) << "each refusal once";
    EXPECT_NE(reports[0].find(report), std::string::npos) << reports[0];
    EXPECT_EQ(ReadFile(directory / "registry.hive"), hive);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    // The lock file is expected alongside the hive; any leftover temporary save file fails this.
    EXPECT_EQ(files, (std::vector<std::string>{"registry.hive", "registry.lock"})) << "no temporary file stays";

    // Allowed again, the same writes go through.
    EXPECT_EQ(kWrites[0].write(key), ERROR_SUCCESS);
    // Only Kept changes, and Child, left by the refused deletes, is still there.
    EXPECT_EQ(TestKeyState(), "Kept=changed, key Child");
    RegCloseKey(key);
}

TEST_F(RegistryRefusals, AFullDiskRefusesEveryWriteAndTheTreeKeepsNone)
{
    ExpectEveryWriteRefused(machine().path(), ERROR_DISK_FULL, "cannot be saved (File too large)",
                            [](const std::function<void()>& writes) {
                                // Any save writing past 512 bytes fails with EFBIG, which must
                                // surface as ERROR_DISK_FULL.
                                const win32_testing::FileSizeLimit full(512);
                                writes();
                            });
}

TEST_F(RegistryRefusals, AReadOnlyMachineDirectoryIsReadAndRefusesEveryWrite)
{
    const std::filesystem::path directory = machine().path();
    ExpectEveryWriteRefused(directory, ERROR_ACCESS_DENIED, "(Permission denied)",
                            [&](const std::function<void()>& writes) {
                                using std::filesystem::perms;
                                for (const auto& entry : std::filesystem::directory_iterator(directory))
                                    std::filesystem::permissions(entry.path(), perms::owner_read | perms::group_read);
                                // The directory keeps owner_exec so its entries can still be
                                // opened; this is done after the entries, while it can still be
                                // listed.
                                std::filesystem::permissions(directory, perms::owner_read | perms::owner_exec);
                                {
                                    // Without this, a root run would write past the bits; the
                                    // scope closes before the permissions come back.
                                    const win32_testing::PermissionBitsHold held;
                                    writes();
                                }
                                // Write permission returns before the writes that follow and the
                                // fixture's removal of the directory.
                                std::filesystem::permissions(directory, perms::owner_all);
                                for (const auto& entry : std::filesystem::directory_iterator(directory))
                                    std::filesystem::permissions(entry.path(), perms::owner_read | perms::owner_write);
                            });
}

}  // namespace
