// What the data tests share: a data drive A in a temporary folder, a host that types one key
// at each key wait and keeps the screen as it stood there, and the program set up as after
// start-up, at the start of a plot run.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "control/flow.h"
#include "control/program_state.h"
#include "platform/pc.h"

namespace data_test {

// Row `row` (from 1) of the screen as 80 characters (code 0 as a blank).
inline std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= TextColumns; ++column) {
    const int code = ReadScreenChar(row, column);
    text += code == 0 ? ' ' : static_cast<char>(code);
  }
  return text;
}

// The row without its trailing blanks.
inline std::string RowTrimmed(int row) {
  std::string text = RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Screen {
  std::vector<std::string> rows;  // rows 1..25, trailing blanks dropped
  std::uint64_t bells = 0;
  const std::string& Row(int row) const { return rows[static_cast<std::size_t>(row - 1)]; }
};

inline Screen TakeScreen() {
  Screen screen;
  for (int row = 1; row <= TextRows; ++row) screen.rows.push_back(RowTrimmed(row));
  screen.bells = Console().bells;
  return screen;
}

// Types its keys one at a time, each at the next key wait; once they are used up the run
// ends, as a key script's end does.
class TypingHost : public Host {
 public:
  void Pump() override {}
  void WaitEvent(int) override {
    waits.push_back(TakeScreen());
    if (keys.empty()) throw ProgramEnd{EndStatus()};
    PressKey(keys.front());
    keys.pop_front();
  }
  bool ScrollLock() override { return false; }
  void Bell() override {}

  // Every character one key; "\r" is Enter.
  void Type(std::string_view text) {
    for (char c : text) keys.emplace_back(1, c);
  }

  std::deque<std::string> keys;
  std::vector<Screen> waits;  // the screen at each key wait
};

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "orbi-data-";
    if (info != nullptr) name += std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};

// Lines joined with CR LF, closed by the end mark, as RECORDA writes its listings.
inline std::string Listing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text + '\x1a';
}

// The program as after start-up with drive A on a temporary folder, at the start of a plot
// run (the series reset, F9 live).
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    SetStartValues();
    ResetConsole();
    ResetKeyboard();
    ResetFiles();
    MapDrive('A', drive.Path().string(), false);
    SetHost(&host);
    ArmErrorHandler(ErrorRecovery);
    State.DataDrive = 'A';
    State.PrinterType = 'N';
    State.KeyRowShown = 1;
    PlotRunReset();
  }
  void TearDown() override {
    SetHost(nullptr);
    ArmErrorHandler(nullptr);
    ResetFiles();
    ResetKeyboard();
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
  TypingHost host;
};

}  // namespace data_test
