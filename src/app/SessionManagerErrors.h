#pragma once
// The X session manager's libraries (libICE, libSM, which Qt's xcb plugin
// speaks through) end the program with exit() when the connection to the
// manager breaks or the manager sends what makes no sense. These handlers
// take their place: `lost` runs instead, inside the libraries' reading of the
// connection (once per connection), and must only queue the end.
namespace sessionmanager {

// Installs the handlers; false where the program is built without the
// libraries (nothing to replace then).
bool catchLostConnection(void (*lost)());

}  // namespace sessionmanager
