// The guard of the program's own code (base/, parts/, top/): the build forces it in ahead of
// every one of their sources (-include), so no file can forget it. It brings in the PC and
// what the program may use of the standard library, then poisons the host's own I/O, so
// that a program file reaching past the PC does not build. Only platform/, hosts/, the
// converters, the app and main.cpp touch the host.
//
// Names that are also members or standard algorithms (open, close, read, write, remove,
// time, clock ...) cannot be poisoned without breaking the standard library's own use of
// them; the host_symbols test finds them in the program's objects instead.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc.h"

// Files and streams of the C library.
#pragma GCC poison fopen freopen fclose fread fwrite fgets fputs fputc putc puts fprintf
#pragma GCC poison printf vprintf scanf fscanf getchar putchar perror tmpfile tmpnam
// The host's environment, processes and libraries.
#pragma GCC poison getenv setenv system popen exit quick_exit _Exit dlopen dlsym
// The C++ library's streams and the host's file system.
#pragma GCC poison cout cerr clog cin ifstream ofstream fstream filesystem
// The host's folders, files and clocks by POSIX name.
#pragma GCC poison creat mkdir rmdir unlink rename opendir readdir localtime gmtime
