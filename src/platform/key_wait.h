// Waiting for a key: the one way the program waits for a person.
#pragma once

#include <string>

// PollKey until a key arrives, the host waiting for its next event between polls; no lock
// of a drive is held meanwhile. Without a host no key can ever come: the run ends
// (ProgramEnd with the host's end status).
std::string WaitKey();
