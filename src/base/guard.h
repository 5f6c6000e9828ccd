// Included first by every file of the program (control/, data/, forms/, render/, output/).
// It brings in the PC and what the program may use of the standard library, then poisons
// the host's own I/O, so that a program file reaching past the PC does not build. Only
// platform/, hosts/ and main.cpp touch the host.
#pragma once

#include <algorithm>
#include <array>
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

#pragma GCC poison fopen freopen fclose fread fwrite fgets fputs fprintf printf puts getchar
#pragma GCC poison getenv setenv system popen exit quick_exit _Exit
#pragma GCC poison cout cerr clog cin ifstream ofstream fstream filesystem
#pragma GCC poison unlink rename opendir readdir localtime gmtime
