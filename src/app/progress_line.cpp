/*
 * Keeps one line of counts at the bottom of the terminal by remembering how many characters it
 * last drew and blanking that many before anything else is written. Report stores the counts that
 * End and Break later print, so those two show the last reported state. Either one switches the
 * line off for good.
 */
#include "app/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <iostream>

namespace {

// Drawing the line costs a write to the terminal: counts that change faster wait.
constexpr auto RedrawEvery = std::chrono::milliseconds(100);
constexpr std::size_t DefaultColumns = 80;

// The terminal's width; a line as wide as that would wrap, and its carriage return then
// reach only its last row.
std::size_t Columns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1) return size.ws_col;
  return DefaultColumns;
}

std::string Counts(std::size_t done, std::size_t total, std::size_t failed) {
  return "orbiplot: " + std::to_string(done) + " of " + std::to_string(total) + " files done, " +
         std::to_string(failed) + " failed";
}

}  // namespace

ProgressLine::ProgressLine(std::size_t total, bool shown) : total_(total), shown_(shown) {}

bool ProgressLine::OnTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

void ProgressLine::Clear() {
  // Zero means that no line stands on the screen, so there is nothing to blank.
  if (width_ == 0) return;
  std::cerr << '\r' << std::string(width_, ' ') << '\r';
  width_ = 0;
}

void ProgressLine::Draw(const std::string& text) {
  Clear();
  // One column stays free: 80 columns show at most 79 characters. Columns() returns at least 2, so
  // the length never falls to zero or wraps around.
  const std::string shown = text.substr(0, Columns() - 1);
  std::cerr << shown << std::flush;
  width_ = shown.size();
  drawn_ = std::chrono::steady_clock::now();
}

void ProgressLine::Report(std::size_t done, std::size_t failed, std::string_view said) {
  done_ = done;
  failed_ = failed;
  if (!said.empty()) {
    if (shown_) Clear();
    std::cerr << said << std::flush;
  }
  if (!shown_) return;
  // A message has just cleared the line, so it is redrawn at once; otherwise only the first draw
  // skips the 100 ms wait.
  if (!said.empty() || width_ == 0 || std::chrono::steady_clock::now() - drawn_ >= RedrawEvery) {
    Draw(Counts(done_, total_, failed_));
  }
}

void ProgressLine::End(const std::string& folder) {
  if (!shown_) return;
  Clear();
  std::cerr << Counts(done_, total_, failed_) << "; outputs in " << folder << std::endl;
  shown_ = false;
}

void ProgressLine::Break() {
  if (!shown_) return;
  Draw(Counts(done_, total_, failed_));
  std::cerr << std::endl;
  width_ = 0;
  shown_ = false;
}
