// A program that holds a card open, for the tests of what another program's
// open file does: it opens the interface path it is given, as every program
// reaches the machine's cards, says "open" (or "not open") on stdout, and
// closes the card and ends once a line comes on stdin.
#include <cstdio>
#include <string>

#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    HANDLE card = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::puts(card != INVALID_HANDLE_VALUE ? "open" : "not open");
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
    return card != INVALID_HANDLE_VALUE && CloseHandle(card) ? 0 : 1;
}
