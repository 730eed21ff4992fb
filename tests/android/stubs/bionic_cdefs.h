// Stand-in for the macros bionic's <sys/cdefs.h> adds and the platform headers use (see README.md).
// Forced into every Android-only file compiled on the desktop, where glibc's <sys/cdefs.h> lacks them.
#pragma once

#define __INTRODUCED_IN(api_level)
#define __RENAME_IF_FILE_OFFSET64(func)
