// The window's stacking state asked through JUCE's X connection.
#include "host/x11_above.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace gui::detail {

void SetWindowAbove(juce::ComponentPeer& peer, bool above)
{
    juce::XWindowSystem* system = juce::XWindowSystem::getInstanceWithoutCreating();
    if (!system || !system->getDisplay()) return;
    ::Display* display = system->getDisplay();
    juce::X11Symbols* x = juce::X11Symbols::getInstance();
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());

    // The window manager's request for a mapped window: _NET_WM_STATE with
    // ADD (1) or REMOVE (0) of _NET_WM_STATE_ABOVE, from an application (1).
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = x->xInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = above ? 1 : 0;
    request.xclient.data.l[1] = static_cast<long>(x->xInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    request.xclient.data.l[3] = 1;
    x->xSendEvent(display, x->xRootWindow(display, x->xDefaultScreen(display)), False,
                  SubstructureRedirectMask | SubstructureNotifyMask, &request);
    x->xFlush(display);
}

}  // namespace gui::detail
