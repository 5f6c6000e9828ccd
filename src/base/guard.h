// The guard of the program's own code (base/, parts/, top/): the build forces it in ahead of
// every one of their sources (-include), so no file can forget it. It brings in the PC and
// what the program may use of the standard library, then poisons the host's own I/O, so
// that a program file reaching past the PC does not build. Only platform/, hosts/, the
// converters, the app and main.cpp touch the host.
//
// Each poisoned name is a macro for a name that nothing declares (fopen stands for
// PoisonedHostCall_fopen), so that a call of it, its address or its std:: name is refused;
// the compiler's note on the refusal ("in expansion of macro", "expanded from macro") shows
// the name's line below, whose comment says what the program uses instead.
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

#define ORBI_POISONED(name) PoisonedHostCall_##name

// Files and streams of the C library.
#define fopen ORBI_POISONED(fopen)  // use OpenInput, OpenOutput or OpenRecords (platform/files.h)
#define freopen ORBI_POISONED(freopen)  // use OpenInput or OpenOutput (platform/files.h)
#define fclose ORBI_POISONED(fclose)  // use Close (platform/files.h)
#define fread ORBI_POISONED(fread)  // use ReadLine, ReadItem or ReadRecord (platform/files.h)
#define fwrite ORBI_POISONED(fwrite)  // use WriteLine (platform/files.h)
#define fgets ORBI_POISONED(fgets)  // use ReadLine (platform/files.h)
#define fputs ORBI_POISONED(fputs)  // use WriteLine (platform/files.h)
#define fputc ORBI_POISONED(fputc)  // use WriteLine (platform/files.h)
#define putc ORBI_POISONED(putc)  // use WriteLine (platform/files.h)
#define puts ORBI_POISONED(puts)  // use PrintText (platform/console.h)
#define fprintf ORBI_POISONED(fprintf)  // use WriteLine (platform/files.h)
#define printf ORBI_POISONED(printf)  // use PrintText or PrintNumber (platform/console.h)
#define vprintf ORBI_POISONED(vprintf)  // use PrintText or PrintNumber (platform/console.h)
#define scanf ORBI_POISONED(scanf)  // use ReadKeyboardLine (platform/line_editor.h)
#define fscanf ORBI_POISONED(fscanf)  // use ReadItem or ReadNumberItem (platform/files.h)
#define getchar ORBI_POISONED(getchar)  // use WaitKey (platform/key_wait.h)
#define putchar ORBI_POISONED(putchar)  // use PrintText (platform/console.h)
#define perror ORBI_POISONED(perror)  // use RaiseError (platform/errors.h)
#define tmpfile ORBI_POISONED(tmpfile)  // use OpenOutput (platform/files.h)
#define tmpnam ORBI_POISONED(tmpnam)  // use OpenOutput (platform/files.h)
// The host's environment, processes and libraries.
#define getenv ORBI_POISONED(getenv)  // none: the program's settings are the answers at start
#define setenv ORBI_POISONED(setenv)  // none: the program's settings are the answers at start
#define system ORBI_POISONED(system)  // none: the program runs no other program
#define popen ORBI_POISONED(popen)  // none: the program runs no other program
#define exit ORBI_POISONED(exit)  // use ExitProgram (base/flow.h)
#define quick_exit ORBI_POISONED(quick_exit)  // use ExitProgram (base/flow.h)
#define _Exit ORBI_POISONED(_Exit)  // use ExitProgram (base/flow.h)
#define dlopen ORBI_POISONED(dlopen)  // none: the hosts load the libraries they need
#define dlsym ORBI_POISONED(dlsym)  // none: the hosts load the libraries they need
// The C++ library's streams and the host's file system.
#define cout ORBI_POISONED(cout)  // use PrintText or PrintNumber (platform/console.h)
#define cerr ORBI_POISONED(cerr)  // use RaiseError (platform/errors.h)
#define clog ORBI_POISONED(clog)  // use RaiseError (platform/errors.h)
#define cin ORBI_POISONED(cin)  // use ReadKeyboardLine (platform/line_editor.h)
#define ifstream ORBI_POISONED(ifstream)  // use OpenInput and ReadLine (platform/files.h)
#define ofstream ORBI_POISONED(ofstream)  // use OpenOutput and WriteLine (platform/files.h)
#define fstream ORBI_POISONED(fstream)  // use OpenRecords or ReadRecord (platform/files.h)
#define filesystem ORBI_POISONED(filesystem)  // use DirectoryListing (platform/files.h)
// The host's folders, files and clocks by POSIX name.
#define creat ORBI_POISONED(creat)  // use OpenOutput (platform/files.h)
#define mkdir ORBI_POISONED(mkdir)  // none: a drive is one folder, made by the host
#define rmdir ORBI_POISONED(rmdir)  // none: a drive is one folder, made by the host
#define unlink ORBI_POISONED(unlink)  // use ReplaceFile (platform/files.h)
#define rename ORBI_POISONED(rename)  // use RenameFile or ReplaceFile (platform/files.h)
#define opendir ORBI_POISONED(opendir)  // use DirectoryListing (platform/files.h)
#define readdir ORBI_POISONED(readdir)  // use DirectoryListing (platform/files.h)
#define localtime ORBI_POISONED(localtime)  // none: the program reads no clock
#define gmtime ORBI_POISONED(gmtime)  // none: the program reads no clock
