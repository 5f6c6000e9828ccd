// Shared set-up for the form tests: the program state at its start values, a cleared text
// screen, no host (a key wait with nothing queued ends the run with ProgramEnd), data drive
// A held in memory, and an error handler that answers a missing configuration or view file
// with its fallback and reports every other failure as UnhandledError.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>
#include <string_view>

#include "base/flow.h"
#include "base/program_state.h"
#include "base/sites.h"
#include "parts/forms/forms.h"
#include "hosts/key_script.h"
#include "platform/pc.h"
#include "support/memory_backing.h"
#include "test_pc.h"

namespace forms_test {

using test_pc::MapMemoryDrive;
using test_pc::ResetPc;
using test_pc::ResetProgram;

inline constexpr const char* DriveFolder = "drive-a";

inline void FallbackOrFail(ErrorCode code, OperationSite site) {
  if (code == ErrorCode::FileNotFound &&
      (site == OperationSite(Site::ConfigOpenFile) ||
       site == OperationSite(Site::ConfigOpenDefault) || site == OperationSite(Site::ViewOpen))) {
    throw Fallback{site};
  }
  throw UnhandledError{code, site};
}

// Presses the keys of a key script (keys only) into the queue.
inline void Press(std::string_view script) {
  const keyscript::ParseResult parsed = keyscript::ParseKeyScript(script);
  ASSERT_FALSE(parsed.error.has_value()) << "bad key script: " << script;
  for (const keyscript::Item& item : parsed.Items()) {
    ASSERT_EQ(item.kind, keyscript::ItemKind::Key) << script;
    PressKey(item.key);
  }
}

// What `count` cells from (row, column) show.
inline std::string Cells(int row, int column, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(ReadScreenChar(row, column + i));
  return text;
}

// The message area with its trailing blanks dropped.
inline std::string MessageShown() {
  std::string text = Cells(25, 1, 40);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A table case's name as a test name: letters and digits kept, anything else "_".
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p != 0; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

// Runs `activity`: true when it returned, false when it waited for a key after the queue
// was used up.
template <class F>
bool Completes(F activity) {
  try {
    activity();
    return true;
  } catch (const ProgramEnd&) {
    return false;
  }
}

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPc();
    ResetProgram();
    MapMemoryDrive(backing_, 'A', DriveFolder);
    State.DataDrive = 'A';
    State.DataFileBase = "SALES   ";
    ArmErrorHandler(FallbackOrFail);
  }
  void TearDown() override { ResetPc(); }

  void PutFile(const std::string& name, std::string bytes) {
    backing_.SetFile(DriveFolder, name, std::move(bytes));
  }
  // The host name the drive holds for a DOS name (matched without regard to case), or "".
  std::string HostName(const std::string& name) {
    std::vector<std::string> names;
    backing_.ListFiles(DriveFolder, names);
    for (const std::string& held : names) {
      if (held.size() == name.size() &&
          std::equal(held.begin(), held.end(), name.begin(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) ==
                   std::toupper(static_cast<unsigned char>(b));
          })) {
        return held;
      }
    }
    return "";
  }
  bool HasFile(const std::string& name) { return !HostName(name).empty(); }
  std::string FileBytes(const std::string& name) {
    const std::string held = HostName(name);
    return held.empty() ? "(missing)" : backing_.FileBytes(DriveFolder, held);
  }

  MemoryBacking backing_;
};

}  // namespace forms_test
