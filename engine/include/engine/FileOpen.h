// Opening files whatever sits at their path. A path the program reads or writes may hold a FIFO (an
// open would wait for a writer or a reader for ever), a device (/dev/zero never ends, /dev/full takes
// nothing), a folder, or a link to any of those. These functions look first, open without blocking,
// look again at what was opened, and hand out only plain files; anything else is refused with a
// reason a log line can name ("it is a FIFO"). Any thread.
#pragma once

#include <cstdio>
#include <string>

namespace eng {

enum class FileOpenMode {
    Read,       // an existing file, from its start
    Truncate,   // created or emptied, for writing
    Append,     // created when missing, every write at its end
    ReadAppend  // as Append, and readable (to look at what is already there)
};

// A descriptor of the plain file at `path` (a link to one is followed), or -1 with `reason` set:
// what stands there instead ("it is a folder") or the system's reason ("No such file or directory").
// The descriptor blocks as usual for a plain file and is closed on exec.
int openPlainFile(const std::string& path, FileOpenMode mode, std::string& reason);
// The same as a stdio stream ("rb", "wb", "ab" or "a+b" as the mode says); nullptr with `reason`.
std::FILE* openPlainStream(const std::string& path, FileOpenMode mode, std::string& reason);
// Whether a plain file (or a link to one) is at `path`, without opening it; otherwise `reason`.
bool isPlainFile(const std::string& path, std::string& reason);

}  // namespace eng
