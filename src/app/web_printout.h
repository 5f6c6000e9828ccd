// The printer's output of this run, as the web host's page offers it: a PDF made as
// `orbiplot printout` makes it, of what the run has sent to the printer spool so far.
#pragma once

#include <string>

#include "hosts/web_server.h"

// Notes how much the spool holds now (the start of the run); what the returned maker
// makes is the PDF of the bytes added since then. It may be called on any thread.
WebDocumentMaker PrintoutMaker(const std::string& spool);
