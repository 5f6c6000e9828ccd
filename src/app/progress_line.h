// The one line a run of many files keeps on standard error while it works, where standard
// error is a terminal: the files done of all and the failures so far, drawn again in place
// (a carriage return and blanks over what stood there, so that any terminal shows it), and
// at the end replaced by a summary. Messages said meanwhile take the line's place and the
// line follows them. Where standard error is a pipe or a file, only the messages are said.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class ProgressLine {
 public:
  // `shown`: whether the line is drawn at all (standard error is a terminal).
  ProgressLine(std::size_t total, bool shown);

  // The counts so far, and what is to be said now (whole lines, or nothing): the text on
  // standard error, then the line again; without a text the line is drawn again now and
  // then.
  void Report(std::size_t done, std::size_t failed, std::string_view said = {});
  // Replaces the line with the summary line, which names the folder of the outputs.
  void End(const std::string& folder);
  // Leaves the line with the counts as they are, ended, for a run ended by a signal.
  void Break();

  // Whether standard error is a terminal.
  static bool OnTerminal();

 private:
  void Draw(const std::string& text);
  void Clear();

  std::size_t total_;
  bool shown_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  std::size_t width_ = 0;  // the characters the line now has on the screen
  std::chrono::steady_clock::time_point drawn_{};
};
