/*
 * Reads the kernel's status text for the calling process and picks two figures by their label; a
 * missing file or label leaves a zero.
 */
#include "app/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

ProcessMemory ProcessMemory::Now() {
    ProcessMemory m;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        uint64_t kb = 0;
        words >> key >> kb;
        if (key == "VmRSS:") m.residentKb = kb;
        else if (key == "VmHWM:") m.peakKb = kb;
    }
    return m;
}
