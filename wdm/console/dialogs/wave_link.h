// TWaveLink, the image button between two rows of the wave-device
// configuration dialog: linked, the row below continues the device above it.
// It shows the stash's linked or unlinked face and knows its row and side.
#pragma once

#include <vcl.h>

class TWaveLink : public TImage {
public:
    // Unlinked, transparent, sized to its picture.
    TWaveLink(TComponent* owner, int index, bool output);
    void SetLinked(bool on);
    bool Linked() const { return FLinked; }
    int Index() const { return FIndex; }
    bool Output() const { return FOutput; }

private:
    bool FLinked = false;
    int FIndex;
    bool FOutput;
};
