// A walk in miniature, for the test that a walk's X server and window
// manager end with it: starts its X session, says "ready" with the display
// and waits to be killed.
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

#include "X11Session.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    x11::Session x;
    if (!x.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(x.error()));
        return 1;
    }
    std::printf("ready %s\n", qPrintable(x.display()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
