// Helpers of the targets that check promises: a failed check stops the run as a crash, and a scratch
// folder (on the memory file system when there is one, else FUZZ_TMPDIR or /tmp) holds files to read.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline void fuzzCheck(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A new empty folder named after `what`; the caller removes it.
inline std::string makeScratchFolder(const char* what) {
    const char* base = std::getenv("FUZZ_TMPDIR");
    struct stat st {};
    std::string pattern = std::string(base ? base : (::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp")) +
                          "/fuzz_" + what + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    return pattern;
}
