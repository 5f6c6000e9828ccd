// The set-up of the tests of the program's base and top: a fresh PC and program state with
// the error recovery armed and the test host in place, which records the screen at every
// key wait so that a test can see a message that is gone once its key was taken.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "top/top.h"
#include "base/program_state.h"
#include "platform/pc.h"
#include "test_pc.h"

namespace program_test {

using namespace test_pc;

class RecoveryArmedTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ArmErrorHandler(ErrorRecovery);
  }
  std::uint64_t Bells() const { return Console().bells; }
};

}  // namespace program_test
