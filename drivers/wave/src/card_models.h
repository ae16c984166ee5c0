// The card models the driver serves, the one family's: the interface key
// names of the card driver's interfaces, up to and with the subsystem, one
// model each.
#pragma once

constexpr int DEVICE_PATH_LENGTH = 41;
inline constexpr char DEVICE_PATHS[][DEVICE_PATH_LENGTH + 1] = {
    "##?#PCI#VEN_1057&DEV_1801&SUBSYS_0010A5C3", "##?#PCI#VEN_1057&DEV_1801&SUBSYS_0020A5C3",
    "##?#PCI#VEN_1057&DEV_1801&SUBSYS_0030A5C3", "##?#PCI#VEN_1057&DEV_3410&SUBSYS_0050A5C3",
    "##?#PCI#VEN_1057&DEV_3410&SUBSYS_0060A5C3", "##?#PCI#VEN_1057&DEV_3410&SUBSYS_0070A5C3",
    "##?#PCI#VEN_1057&DEV_3410&SUBSYS_0080A5C3", "##?#PCI#VEN_1057&DEV_3410&SUBSYS_0100A5C3",
};
