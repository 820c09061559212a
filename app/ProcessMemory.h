#pragma once
// The process's memory as the kernel counts it, for the soak's report: the resident set now and
// its peak since start, in kilobytes (0 where /proc is not there to ask).
#include <cstdint>

struct ProcessMemory {
    uint64_t residentKb = 0;  // VmRSS
    uint64_t peakKb = 0;      // VmHWM

    static ProcessMemory Now();
};
