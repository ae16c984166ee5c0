// The class installer: the property-change restart of a card's driver and
// the removal of a device node.
#include "machine/machine.h"
#include "setupapi.h"
#include "setupapi/device_info_set.h"
#include "tree/device_tree.h"

namespace {

// Sets the thread's last error and returns FALSE, so every failure path is one return.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool NodeGone(const machine::setupapi::Element& element)
{
    // Gone when this set removed the node itself or the device tree no longer has it.
    return element.removed || !machine::tree::NodeExists(element.instanceId);
}

// The restart, on the machine running now: a set may be older than a reboot.
BOOL Restart(const machine::setupapi::Element& element)
{
    DWORD error = ERROR_SUCCESS;
    // Only an exact TRUE counts as success; otherwise the error that Restart filled in becomes the
    // last error.
    return machine::CurrentMachine()->Restart(element.instanceId, error) == TRUE ? TRUE : Fail(error);
}

}  // namespace

BOOL SetupDiSetClassInstallParamsA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData,
                                   PSP_CLASSINSTALL_HEADER classInstallParams, DWORD classInstallParamsSize)
{
    machine::setupapi::LockedSet set(deviceInfoSet);
    if (!set) return FALSE;
    auto* element = machine::setupapi::ElementOf(*set, deviceInfoData);
    if (element == nullptr) return FALSE;
    // A null block with size 0 clears the stored property change; a null block with a nonzero size
    // is refused.
    if (classInstallParams == nullptr) {
        if (classInstallParamsSize != 0) return Fail(ERROR_INVALID_PARAMETER);
        element->propertyChange.reset();
        return TRUE;
    }
    // cbSize must be the header's size, not the size of the whole parameter block.
    if (classInstallParams->cbSize != sizeof(SP_CLASSINSTALL_HEADER)) return Fail(ERROR_INVALID_USER_BUFFER);
    // Only the property change is installed through parameters here.
    if (classInstallParams->InstallFunction != DIF_PROPERTYCHANGE ||
        classInstallParamsSize != sizeof(SP_PROPCHANGE_PARAMS))
        return Fail(ERROR_INVALID_PARAMETER);
    // The whole block is kept on the element for SetupDiChangeState to act on.
    element->propertyChange = *reinterpret_cast<const SP_PROPCHANGE_PARAMS*>(classInstallParams);
    return TRUE;
}

BOOL SetupDiChangeState(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData)
{
    machine::setupapi::LockedSet set(deviceInfoSet);
    if (!set) return FALSE;
    const auto* element = machine::setupapi::ElementOf(*set, deviceInfoData);
    if (element == nullptr) return FALSE;
    // Needs an earlier SetupDiSetClassInstallParamsA call, and only the DICS_PROPCHANGE state
    // change is accepted.
    if (!element->propertyChange) return Fail(ERROR_NO_CLASSINSTALL_PARAMS);
    if (element->propertyChange->StateChange != DICS_PROPCHANGE) return Fail(ERROR_INVALID_PARAMETER);
    if (NodeGone(*element)) return Fail(ERROR_NO_SUCH_DEVINST);
    return Restart(*element);
}

BOOL SetupDiCallClassInstaller(DI_FUNCTION installFunction, HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData)
{
    // Dispatched before the set is locked here, since SetupDiChangeState takes the set's lock
    // itself.
    if (installFunction == DIF_PROPERTYCHANGE) return SetupDiChangeState(deviceInfoSet, deviceInfoData);
    machine::setupapi::LockedSet set(deviceInfoSet);
    if (!set) return FALSE;
    auto* element = machine::setupapi::ElementOf(*set, deviceInfoData);
    if (element == nullptr) return FALSE;
    // Any function other than DIF_REMOVE gets ERROR_DI_DO_DEFAULT, but only after the set and
    // element are found.
    if (installFunction != DIF_REMOVE) return Fail(ERROR_DI_DO_DEFAULT);
    if (NodeGone(*element)) return Fail(ERROR_NO_SUCH_DEVINST);
    // A card with open files keeps serving them; nothing opens it again.
    if (!machine::tree::RemoveNode(element->instanceId)) return Fail(ERROR_CANTWRITE);
    // Later calls on this element then see the node as gone through NodeGone.
    element->removed = true;
    return TRUE;
}
