#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>

namespace tidewell {

// A core file holds the whole memory of the process, the API key among it: the programs turn
// core files off (limit 0, and not dumpable, which the limit alone does not cover when the
// system pipes cores to a handler) before they read anything. Returns false when either step
// was refused.
inline bool disable_core_dumps() {
    const rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

} // namespace tidewell
