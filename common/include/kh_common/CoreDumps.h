// Keeps the secrets of a running program out of crash dumps: a program that holds
// master passwords calls this first thing in main.
#pragma once

namespace kh_common {

// Forbids core dumps of this process and its children (core size limit 0) and, on
// Linux, marks the process non-dumpable, which also keeps other processes of the same
// user from reading its memory through ptrace or /proc. True when both took effect.
bool disableCoreDumps();

}  // namespace kh_common
