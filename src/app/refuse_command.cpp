// The refusal every subcommand gives a command line it cannot take: the dispatcher's (a
// wrong number of names, an option it does not know) and each command's own.
#include <iostream>

#include "app/file_commands.h"

int RefuseCommand(Command command, const std::string& why) {
  std::cerr << CommandOf(command).name << ": " << why << '\n' << UsageLines(command);
  return 2;
}
