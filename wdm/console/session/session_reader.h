// Loading a session file: its values applied to the card and the window in
// the writer's order, and a wave-device configuration that differs brought
// into effect when the user agrees.
#pragma once

#include "daveror.h"
#include "session/session.h"

class TConsoleForm;

// The output bus to show: the saved one less 1. A missing key or a bad
// number throws EKeyNotFound, a file of another card family EWrongCardType,
// and what was applied before either stays.
int ApplySession(TConsoleForm& form, CDaveror& card, CSession& session);
