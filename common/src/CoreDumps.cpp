/*
 * Applies each step the platform offers and reports whether all succeeded; with none to apply it
 * returns true.
 */
#include "kh_common/CoreDumps.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#endif
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace kh_common {

bool disableCoreDumps()
{
    bool ok = true;
#if defined(__unix__) || defined(__APPLE__)
    const rlimit none{0, 0};
    ok = ::setrlimit(RLIMIT_CORE, &none) == 0;
#endif
#if defined(__linux__)
    // prctl stands before ok, so it runs even when setrlimit failed.
    ok = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ok;
#endif
    return ok;
}

}  // namespace kh_common
