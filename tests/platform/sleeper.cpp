// A process for the process-control tests. Without arguments it prints "ready" and waits to be killed; with
// "kill" it ends the other processes of its own name and prints 1 when one matched, else 0.
#include "ProcessControl.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "kill") == 0) {
        const bool matched = KillProcessByName(ProcessControl::executableName(::getpid()));
        std::printf("%d\n", matched ? 1 : 0);
        return 0;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
