// Writing a session file: the whole mixer state of the card as text, read
// from the card line by line, and the text put in the file's place.
#pragma once

#include <string>

#include "daveror.h"

class TConsoleForm;

// Every value is read from the card just before its line; a read that fails
// hands back 0.
std::string SessionText(TConsoleForm& form, CDaveror& card);

// The whole text under `path`, or nothing changed: the old file is replaced
// only once the new one is written and closed.
bool ReplaceSessionFile(const std::string& path, const std::string& text);
