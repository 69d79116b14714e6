// The display-memory writes of an access log ("/debug:w"), as address
// ranges: block writes ("Write data 32 start addr: 1000, ..., 16 units, ...")
// and single writes ("w16 0010 3235"). Register writes and reads are left out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vorntest {

struct MemoryWrite {
    uint64_t start = 0;
    uint64_t end = 0;  // one past the last byte written
};

// The memory writes of `lines` (whole log lines) in their order.
inline std::vector<MemoryWrite> MemoryWritesOf(const std::vector<std::string>& lines) {
    std::vector<MemoryWrite> writes;
    for (const std::string& line : lines) {
        unsigned bits = 0;
        unsigned long long address = 0, units = 0, ignored = 0;
        if (std::sscanf(line.c_str(), "Write data %u start addr: %llX, end addr: %llX, %llu units", &bits, &address,
                        &ignored, &units) == 4)
            writes.push_back({address, address + units * bits / 8});
        else if (line.size() > 1 && line[0] == 'w' && std::sscanf(line.c_str(), "w%u %llX", &bits, &address) == 2)
            writes.push_back({address, address + bits / 8});
    }
    return writes;
}

// The lines of a log text that come after the first line beginning with `marker`.
inline std::vector<std::string> LinesAfter(const std::string& log, const std::string& marker) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    bool seen = false;
    for (std::string line; std::getline(in, line);) {
        if (seen) lines.push_back(line);
        else if (line.rfind(marker, 0) == 0) seen = true;
    }
    return lines;
}

}  // namespace vorntest
