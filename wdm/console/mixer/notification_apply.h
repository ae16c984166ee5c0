// One console-wide flag, 1 unless a fader, pan or trim is held down with the
// left button: the meter tick applies the card's change notifications only
// while it is 1, so that nothing refreshes a control the user drags.
#pragma once

inline int NotificationApplyFlag = 1;
