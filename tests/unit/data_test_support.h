// What the data tests share: a data drive A in a temporary folder, the test host typing one
// key at each key wait and keeping the screen as it stood there, and the program set up as
// after start-up, at the start of a plot run.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "top/top.h"
#include "base/flow.h"
#include "base/program_state.h"
#include "platform/pc.h"
#include "test_pc.h"

namespace data_test {

using namespace test_pc;

// Lines joined with CR LF, closed by the end mark, as RECORDA writes its listings.
inline std::string Listing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + '\x1a';
}

// The program as after start-up with drive A on a temporary folder, at the start of a plot
// run (the series reset, F9 live).
class DataTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    MapDrive('A', drive.Path().string(), false);
    ArmErrorHandler(ErrorRecovery);
    State.DataDrive = 'A';
    State.PrinterType = 'N';
    State.KeyRowShown = 1;
    PlotRunReset();
  }

  // Whether channel n is closed: reading from it is refused as a bad file number.
  static bool ChannelClosed(int n) {
    ArmErrorHandler([](ErrorCode code, OperationSite) { throw code; });
    bool closed = false;
    try {
      (void)ReadLine(n, OperationSite{999});
    } catch (ErrorCode code) {
      closed = code == ErrorCode::BadFileNumber;
    }
    ArmErrorHandler(ErrorRecovery);
    return closed;
  }

  TempFolder drive;
};

}  // namespace data_test
