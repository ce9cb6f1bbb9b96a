/*
 * Keeps the installed provider in a function-local static, so get() returns nullptr until
 * setProvider installs one.
 */
#include "MenuCommands.h"

namespace ui {

namespace {
std::function<MenuCommands*()>& provider()
{
    static std::function<MenuCommands*()> p;
    return p;
}
}  // namespace

MenuCommands* MenuCommands::get()
{
    return provider() ? provider()() : nullptr;
}

void MenuCommands::setProvider(std::function<MenuCommands*()> p)
{
    provider() = std::move(p);
}

}  // namespace ui
