#pragma once
// The system calls an `strace -o FILE` run recorded, read back by the tests
// that check what reaches the disk and in which order.

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tonaro::testing {

struct TracedCall {
    std::string line; // as strace wrote it
    std::string result; // what the call returned: "0", "3", "-1"
    std::string path; // the first quoted string of the line, empty when none
    bool is_sync { false }; // fsync or fdatasync
    // For a sync call, the path its descriptor was opened under earlier in
    // the trace (empty when that open was not traced).
    std::string synced;
};

// The calls of the trace in order; lines without a result (a call cut in
// two by another thread) are left out.
inline std::vector<TracedCall> read_strace(const std::string& file)
{
    std::ifstream in(file);
    std::map<std::string, std::string> opened; // descriptor -> path
    std::vector<TracedCall> calls;
    for (std::string line; std::getline(in, line);) {
        const auto result = line.rfind(" = ");
        if (result == std::string::npos)
            continue;
        TracedCall call;
        call.result = line.substr(result + 3, line.find(' ', result + 3) - result - 3);
        const auto quoted = line.find('"');
        call.path = quoted == std::string::npos
            ? ""
            : line.substr(quoted + 1, line.find('"', quoted + 1) - quoted - 1);
        if (line.find("openat(") != std::string::npos && call.result != "-1")
            opened[call.result] = call.path;
        const auto sync = line.find("sync(");
        if (sync != std::string::npos) {
            call.is_sync = true;
            call.synced = opened[line.substr(sync + 5, line.find(')', sync) - sync - 5)];
        }
        call.line = std::move(line);
        calls.push_back(std::move(call));
    }
    return calls;
}

}
