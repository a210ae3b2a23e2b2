#pragma once

#include "GeneratorWindow.h"

namespace KH_Generator {

// Passwords from the store's random password maker; the store object is made on the first
// password and kept for the program's run.
GeneratorWindow::PasswordSource storePasswordSource();

} // namespace KH_Generator
