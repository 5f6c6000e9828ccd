// A host for the control tests: each time the program waits for a key it runs the next
// step of a list (press keys, change files, raise an error ...) and records the screen as
// it stood, so that a test can see a message that is gone once its key was taken.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control/control.h"
#include "control/program_state.h"
#include "platform/pc.h"

namespace control_test {

// Row `row` of the screen as 80 characters (code 0 as a blank).
inline std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= TextColumns; ++column) {
    const int code =
        Console().cells[static_cast<std::size_t>((row - 1) * TextColumns + column - 1)];
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

// `text` placed at `column` of an otherwise blank row of 80.
inline std::string RowWith(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(TextColumns, ' ');
  for (const auto& [column, text] : pieces) row.replace(column - 1, text.size(), text);
  return row;
}

struct Snapshot {
  std::vector<std::string> rows;  // rows 1..25 at index 0..24
  CursorState cursor;
  std::uint64_t bells = 0;
  const std::string& Row(int row) const { return rows[static_cast<std::size_t>(row - 1)]; }
};

inline Snapshot TakeSnapshot() {
  Snapshot snapshot;
  for (int row = 1; row <= TextRows; ++row) snapshot.rows.push_back(RowText(row));
  snapshot.cursor = Console().cursor;
  snapshot.bells = Console().bells;
  return snapshot;
}

class StepHost : public Host {
 public:
  using Step = std::function<void()>;
  void Pump() override {}
  // Once the steps are used up the run ends, as a key script's end does.
  void WaitEvent(int) override {
    waits.push_back(TakeSnapshot());
    if (next_ >= steps_.size()) throw ProgramEnd{EndStatus()};
    Step step = steps_[next_++];
    step();
  }
  bool ScrollLock() override { return false; }
  void Bell() override {}

  void Then(Step step) { steps_.push_back(std::move(step)); }
  // Each key pressed at its own key wait.
  void Keys(std::initializer_list<std::string> keys) {
    for (const std::string& key : keys) Then([key] { PressKey(key); });
  }
  std::size_t StepsLeft() const { return steps_.size() - next_; }

  std::vector<Snapshot> waits;  // the screen at each key wait

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

inline std::string Key(char c) {
  return std::string(1, c);
}
inline const std::string Esc = "\x1b";
inline const std::string Enter = "\r";
inline std::string F(int n) {
  return ExtendedKey(scan::F1 + n - 1);
}

// A host folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("orbi_" + std::string(test->test_suite_name()) + "_" + test->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

// A fresh PC and program state, the recovery armed, the step host in place.
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetConsole();
    ResetKeyboard();
    ResetFiles();
    ResetPrinter();
    ResetProgramState();
    SetStartValues();
    SetEndStatus(0);
    ArmErrorHandler(ErrorRecovery);
    SetHost(&host);
  }
  void TearDown() override {
    SetHost(nullptr);
    ArmErrorHandler(nullptr);
    ResetKeyboard();
    ResetFiles();
  }
  std::uint64_t Bells() const { return Console().bells; }

  StepHost host;
};

}  // namespace control_test
