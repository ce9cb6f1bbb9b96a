/*
 * When built with the session libraries, replaces the error handlers of ICE and SM with ones that
 * print the error class to standard error and call the stored callback if one is set. I/O errors
 * always call it; protocol errors call it only when their severity is not IceCanContinue. Without
 * the libraries, nothing is installed and false is returned.
 */
#include "SessionManagerErrors.h"

#ifdef QM_HAVE_SESSION_LIBS
// Apart from everything else: the X11 headers define macros (Bool, Status)
// that clash with the program's names.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <cstdio>

namespace {

// Null until catchLostConnection stores one; every handler checks it first.
void (*g_lost)() = nullptr;

void onIOError(IceConn)
{
    if (g_lost)
        g_lost();
}

void onIceError(IceConn, Bool, int, unsigned long, int errorClass, int severity, IcePointer)
{
    std::fprintf(stderr, "Quillmark: Fehler %d in der Verbindung zur Sitzungsverwaltung\n", errorClass);
    if (severity != IceCanContinue && g_lost)
        g_lost();
}

void onSmError(SmcConn, Bool, int, unsigned long, int errorClass, int severity, SmPointer)
{
    std::fprintf(stderr, "Quillmark: Fehler %d der Sitzungsverwaltung\n", errorClass);
    if (severity != IceCanContinue && g_lost)
        g_lost();
}

}  // namespace

bool sessionmanager::catchLostConnection(void (*lost)())
{
    // Stored before the handlers go in, so any error after installing reaches the new callback.
    g_lost = lost;
    IceSetIOErrorHandler(onIOError);
    IceSetErrorHandler(onIceError);
    SmcSetErrorHandler(onSmError);
    return true;
}

#else

bool sessionmanager::catchLostConnection(void (*)())
{
    return false;
}

#endif
