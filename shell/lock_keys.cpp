/*
 * Reads four named keyboard indicators through Xkb when built with it, and otherwise compiles to a
 * ReadLockKeys that reports nothing.
 */
#include "lock_keys.h"

#include <QGuiApplication>

#if defined(PELK_HAVE_XKB) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif

namespace pelk {

#if defined(PELK_HAVE_XKB) && QT_CONFIG(xcb)
namespace {

bool NamedIndicatorOn(Display* display, const char* name)
{
    // True asks for an existing atom only: a name the server does not know yields None and the
    // indicator counts as off.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on == True;
}

} // namespace

std::optional<LockKeyState> ReadLockKeys()
{
    // The interface is null when Qt runs on a platform other than X11, which leads to nullopt, not
    // four false flags.
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return std::nullopt;
    return LockKeyState{NamedIndicatorOn(display, "Kana"), NamedIndicatorOn(display, "Caps Lock"),
                        NamedIndicatorOn(display, "Num Lock"), NamedIndicatorOn(display, "Scroll Lock")};
}

#else

std::optional<LockKeyState> ReadLockKeys()
{
    return std::nullopt;
}

#endif

} // namespace pelk
