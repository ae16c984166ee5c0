// Keeping a window above the others on X, without making it again.
#pragma once

namespace juce {
class ComponentPeer;
}  // namespace juce

namespace gui::detail {

// Asks the window manager for the peer's window to stay above the others,
// or to let that go, on the window as it is. (JUCE would make the window
// anew for each change, which loses the keys on their way to it and leaves
// whoever holds its id with a window that is gone.)
void SetWindowAbove(juce::ComponentPeer& peer, bool above);

}  // namespace gui::detail
