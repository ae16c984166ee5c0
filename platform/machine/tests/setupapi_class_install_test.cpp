// The class installer: the property-change restart of a card's driver and
// the removal of device nodes, on sets taken as snapshots.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "machine/card_driver_hooks.h"
#include "machine/machine.h"
#include "machine/sim_records.h"
#include "machine_testing/test_machine.h"
#include "child_program.h"
#include "setupapi_test_support.h"

namespace {

using machine_tests::kCardInterface;

// Tests the class installer on a test machine with two cards. It checks that property-change
// parameters are validated before they are stored on a node. SetupDiChangeState and
// DIF_PROPERTYCHANGE restart a card only while no file of it is open, whether in this process or
// another. DIF_REMOVE deletes the node's keys and interface, while sets taken earlier keep their
// element but fail on anything that needs the node. Each test gets a fresh set whose first element
// is the first card, and every property change starts from the params built here.
SP_PROPCHANGE_PARAMS PropertyChange()
{
    SP_PROPCHANGE_PARAMS params{};
    // The header's own size must be 8: the refused cases show that 0, 16 and the whole params size
    // of 20 each fail with ERROR_INVALID_USER_BUFFER.
    params.ClassInstallHeader.cbSize = 8;
    params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
    params.StateChange = DICS_PROPCHANGE;
    params.Scope = DICS_FLAG_GLOBAL;
    return params;
}

class SetupApiClassInstall : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so no test runs with a set that
    // failed to build or lacks element 0.
    void SetUp() override
    {
        set_ = SetupDiGetClassDevsA(&kCardInterface, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
        ASSERT_NE(set_, INVALID_HANDLE_VALUE);
        node_.cbSize = sizeof node_;
        ASSERT_EQ(SetupDiEnumDeviceInfo(set_, 0, &node_), TRUE);
    }
    // node_ stays meaningful only while set_ lives, so the set is destroyed only after the test
    // body.
    void TearDown() override { SetupDiDestroyDeviceInfoList(set_); }

    // params is taken by value and its header is handed on with an explicit size. 20 is the size
    // of every accepted call, while 24 and 8 are refused with ERROR_INVALID_PARAMETER.
    BOOL SetParams(SP_PROPCHANGE_PARAMS params, DWORD size = 20)
    {
        return SetupDiSetClassInstallParamsA(set_, &node_, &params.ClassInstallHeader, size);
    }

    // As a member with an initializer, the machine exists before SetUp takes the set, so the set
    // sees both cards as elements 0 and 1.
    machine_testing::TestMachine machine_{machine_testing::Cards({"default", "absent"})};
    HDEVINFO set_ = nullptr;
    SP_DEVINFO_DATA node_{};
};

TEST_F(SetupApiClassInstall, PropertyChangeParamsAreCheckedAndAcceptedWithExactlyOne)
{
    struct Case {
        const char* what;
        DWORD cbSize, function, size, error;
    };
    // Each case changes one thing from the accepted call. The error tells the header-size check
    // (ERROR_INVALID_USER_BUFFER) apart from the function and length checks
    // (ERROR_INVALID_PARAMETER).
    const Case refused[] = {
        {"header size of the params", 20, DIF_PROPERTYCHANGE, 20, ERROR_INVALID_USER_BUFFER},
        {"header size 0", 0, DIF_PROPERTYCHANGE, 20, ERROR_INVALID_USER_BUFFER},
        {"64-bit header size", 16, DIF_PROPERTYCHANGE, 20, ERROR_INVALID_USER_BUFFER},
        {"function", 8, DIF_REMOVE, 20, ERROR_INVALID_PARAMETER},
        {"params size", 8, DIF_PROPERTYCHANGE, 24, ERROR_INVALID_PARAMETER},
        {"header alone", 8, DIF_PROPERTYCHANGE, 8, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : refused) {
        SP_PROPCHANGE_PARAMS params = PropertyChange();
        params.ClassInstallHeader.cbSize = c.cbSize;
        params.ClassInstallHeader.InstallFunction = c.function;
        EXPECT_EQ(SetParams(params, c.size), FALSE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        EXPECT_EQ(SetupDiChangeState(set_, &node_), FALSE) << c.what;  // nothing was stored
        EXPECT_EQ(GetLastError(), ERROR_NO_CLASSINSTALL_PARAMS) << c.what;
    }
    // The same params at the default size of 20 are accepted after all six refusals, so no refusal
    // left the node unable to take params.
    EXPECT_EQ(SetParams(PropertyChange()), 1);
}

TEST_F(SetupApiClassInstall, ChangeStateRestartsTheCardOnlyWhenNoFileIsOpen)
{
    EXPECT_EQ(SetupDiChangeState(set_, &node_), FALSE);  // no params yet
    EXPECT_EQ(GetLastError(), ERROR_NO_CLASSINSTALL_PARAMS);
    ASSERT_EQ(SetParams(PropertyChange()), TRUE);

    // An open file of the card in this very process is enough for the restart to be refused;
    // closing it lets the same stored params go through.
    HANDLE file = machine_tests::OpenCard(machine_.InterfacePath(0));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetupDiChangeState(set_, &node_), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_IN_USE);
    CloseHandle(file);
    EXPECT_EQ(SetupDiChangeState(set_, &node_), TRUE);
    // The class installer's property change succeeds on the params already stored on the node; no
    // second SetParams call comes before it.
    EXPECT_EQ(SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set_, &node_), TRUE);

    // With the driver told to refuse the restart, the installer reports ERROR_DEVICE_IN_USE even
    // though no file is open.
    machine_.Hooks(0).RefuseRestart(true);
    EXPECT_EQ(SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set_, &node_), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_IN_USE);

    SP_DEVINFO_DATA absent{};
    absent.cbSize = sizeof absent;
    // The second card's element takes params as the first does, yet its state change is answered
    // ERROR_DEVICE_IN_USE as well.
    ASSERT_EQ(SetupDiEnumDeviceInfo(set_, 1, &absent), TRUE);
    SP_PROPCHANGE_PARAMS params = PropertyChange();
    ASSERT_EQ(SetupDiSetClassInstallParamsA(set_, &absent, &params.ClassInstallHeader, 20), TRUE);
    EXPECT_EQ(SetupDiChangeState(set_, &absent), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_IN_USE);
}

// Another program of the machine, say an ASIO host, holds the card open until it is let go:
// it closes its file, or it is killed with the file open. It reaches the card as programs
// do, through the service, which this test's cards are.
TEST_F(SetupApiClassInstall, ARestartIsRefusedWhileAnotherProcessHasAFileOfTheCardOpen)
{
    ASSERT_EQ(SetParams(PropertyChange()), TRUE);
    // Each round starts a fresh child holding the card. The params set once above stay on the node
    // for both rounds.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the other process is killed" : "the other process closes its file");
        machine_tests::ChildProgram holder(ZAVO_CARD_HOLDER, {machine_.InterfacePath(0)});
        // The restart is asked for only after the child has said "open".
        ASSERT_EQ(holder.Hear(), "open");
        EXPECT_EQ(SetupDiChangeState(set_, &node_), FALSE);
        EXPECT_EQ(GetLastError(), ERROR_DEVICE_IN_USE);
        EXPECT_EQ(SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, set_, &node_), FALSE);
        EXPECT_EQ(GetLastError(), ERROR_DEVICE_IN_USE);

        if (killed) {
            holder.Kill();
            // Death by SIGKILL is expected as 128 plus the signal number, that is 128 + 9 = 137.
            EXPECT_EQ(holder.Wait(), 128 + SIGKILL);
        } else {
            holder.Say("close");
            EXPECT_EQ(holder.Wait(), 0);
        }
        // A program's end reaches the service as its connection closes, soon after.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Polls the card's open-file count every millisecond for up to five seconds. If time runs
        // out, the check below reports the failure instead of the test hanging.
        while (machine_.Hooks(0).OpenFiles() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(SetupDiChangeState(set_, &node_), TRUE);
    }
}

TEST_F(SetupApiClassInstall, RemovalTakesTheNodeItsInterfaceAndKeysAndOlderSetsFailCleanly)
{
    // This set is taken before the removal, so it still lists the first card afterwards.
    HDEVINFO older = SetupDiGetClassDevsA(&kCardInterface, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    SP_DEVINFO_DATA olderNode{};
    olderNode.cbSize = sizeof olderNode;
    ASSERT_EQ(SetupDiEnumDeviceInfo(older, 0, &olderNode), TRUE);

    const std::string instanceId = machine::DeviceInstanceId(machine_.Config(0));
    // Removal through set_ deletes the first card's enum key, its device-classes key and its
    // interface path, while the second card's key and path stay.
    EXPECT_EQ(SetupDiCallClassInstaller(DIF_REMOVE, set_, &node_), TRUE);
    EXPECT_FALSE(machine_tests::KeyExists(machine_tests::EnumKeyOf(instanceId)));
    EXPECT_FALSE(machine_tests::KeyExists(machine::DeviceClassesKey(machine_.Config(0))));
    EXPECT_TRUE(machine_tests::KeyExists(machine::DeviceClassesKey(machine_.Config(1))));
    EXPECT_EQ(machine_tests::CardPaths(), std::vector<std::string>{machine_.InterfacePath(1)});

    // The snapshots still hold the element; what needs the node fails.
    SP_DEVINFO_DATA again{};
    again.cbSize = sizeof again;
    // Enumeration and the interface detail path still answer on the older set, because both read
    // what the snapshot holds.
    EXPECT_EQ(SetupDiEnumDeviceInfo(older, 0, &again), TRUE);
    EXPECT_TRUE(machine_tests::DetailPath(older, 0));
    char name[128];
    // The set that removed the node and the older set fail alike with ERROR_NO_SUCH_DEVINST, both
    // for a property read and for a second removal.
    for (HDEVINFO set : {set_, older}) {
        SP_DEVINFO_DATA& node = set == set_ ? node_ : olderNode;
        EXPECT_EQ(SetupDiGetDeviceRegistryPropertyA(set, &node, SPDRP_FRIENDLYNAME, nullptr,
                                                    reinterpret_cast<BYTE*>(name), sizeof name, nullptr),
                  FALSE);
        EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
        EXPECT_EQ(SetupDiCallClassInstaller(DIF_REMOVE, set, &node), FALSE);
        EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVINST);
    }
    SetupDiDestroyDeviceInfoList(older);
}

TEST_F(SetupApiClassInstall, ACardRemovedWhileOpenDropsItsSettingsAndStartsCleanWhenFoundAgain)
{
    // The size the card starts with; it is doubled below, and the same value must come back after
    // removal and reboot.
    const DWORD defaultSize = machine_.Hooks(0).Settings().gsifBufferSize;
    HANDLE file = machine_tests::OpenCard(machine_.InterfacePath(0));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD size = defaultSize * 2, returned = 0;
    ASSERT_EQ(DeviceIoControl(file, machine::sim::IOCTL_SET_GSIF_BUFFER_SIZE, &size, sizeof size, nullptr, 0,
                              &returned, nullptr),
              TRUE);
    // Removal succeeds even while a file of the card is open.
    ASSERT_EQ(SetupDiCallClassInstaller(DIF_REMOVE, set_, &node_), TRUE);
    CloseHandle(file);  // the card's last file: nothing is left to save into
    EXPECT_FALSE(machine_tests::KeyExists(machine::DeviceClassesKey(machine_.Config(0))));

    // After the reboot the parameters key holds the wave config again but neither the GSIF size
    // nor the mixer state, so the doubled size was not carried over.
    machine_.Reboot();  // the card is found again, as at the next start
    const std::string parameters = machine::DeviceParametersKey(machine_.Config(0));
    EXPECT_TRUE(machine_tests::ReadValue(parameters, "Wave config"));
    EXPECT_FALSE(machine_tests::ReadValue(parameters, "GSIF buffer size"));
    EXPECT_FALSE(machine_tests::ReadValue(parameters, "Mixer state"));
    file = machine_tests::OpenCard(machine_.InterfacePath(0));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    size = 0;
    EXPECT_EQ(DeviceIoControl(file, machine::sim::IOCTL_GET_GSIF_BUFFER_SIZE, nullptr, 0, &size, sizeof size,
                              &returned, nullptr),
              TRUE);
    EXPECT_EQ(size, defaultSize);
    CloseHandle(file);
}

TEST_F(SetupApiClassInstall, OtherInstallFunctionsAreLeftToTheDefault)
{
    // An install function the installer does not handle, here 0x01, is answered
    // ERROR_DI_DO_DEFAULT, and the node's enum key is left in place.
    EXPECT_EQ(SetupDiCallClassInstaller(0x01 /* DIF_SELECTDEVICE */, set_, &node_), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_DI_DO_DEFAULT);
    EXPECT_TRUE(machine_tests::KeyExists(machine_tests::EnumKeyOf(machine::DeviceInstanceId(machine_.Config(0)))));
}

}  // namespace
