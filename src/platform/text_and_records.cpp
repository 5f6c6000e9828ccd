// Reading and writing on open channels: text lines and items, fixed-length records, lines
// written. A text file ends at its physical end or at its first byte 26; every piece of a
// file fetched, and every line, item or record read, is a check point.
#include <algorithm>
#include <climits>

#include "platform/file_layer.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/numbers.h"

using namespace dos_files;

namespace {

constexpr int MaxLineLength = 255;
constexpr std::uint64_t FarthestOffset = std::uint64_t{1} << 62;  // beyond any file

// A read failed: the drive's folder is not ready, or the host failed.
ErrorCode ReadFailure(const Drive& drive) {
  const HostError folder = Backing().CheckFolder(drive.folder);
  return folder != HostError::None ? FolderError(folder) : ErrorCode::DeviceIOError;
}

// Reads the bytes of an input channel one at a time, fetching further pieces of the file
// as it goes. Peek gives -1 at the physical end and -2 when the host failed. Every piece
// fetched is a check point, so that no read of a long stretch without line ends (or of
// nothing but dropped bytes) is deaf to the keyboard.
class TextReader {
 public:
  explicit TextReader(Channel& ch) : ch_(ch), start_(ch.windowStart + ch.at) {}

  int Peek() {
    if (ch_.at < ch_.window.size()) return static_cast<unsigned char>(ch_.window[ch_.at]);
    if (ch_.windowReachesEnd || failed_) return failed_ ? -2 : -1;
    const std::uint64_t end = ch_.windowStart + ch_.window.size();
    // The piece goes into the window's own room, so that only room it never had is cleared
    // before it is read into; a read that fails leaves the window empty, and the read
    // starts again (Fail).
    if (ch_.reader->ReadAt(end, ReadPiece, ch_.window) != HostError::None) {
      failed_ = true;
      return -2;
    }
    ch_.windowStart = end;
    ch_.at = 0;
    ch_.windowReachesEnd = ch_.window.size() < ReadPiece;
    CheckPoint();
    return Peek();
  }
  void Advance() { ++ch_.at; }
  // The bytes from here in the window, at most `limit`, before the first line end, code 0
  // or end mark.
  std::string_view PlainStretch(std::size_t limit) const {
    const std::string_view window(ch_.window);
    const std::size_t from = std::min(ch_.at, window.size());
    std::string_view stretch = window.substr(from, std::min(limit, window.size() - from));
    // Each stop cuts the stretch short where it comes first; the line end, which ends
    // most stretches, is looked for first, and the two rare bytes only before it.
    for (const char stop : {'\r', '\0', EndMark}) stretch = stretch.substr(0, stretch.find(stop));
    return stretch;
  }
  void Skip(std::size_t count) { ch_.at += count; }
  // Past the bytes 0 from here, which every read drops.
  void SkipZeros() {
    while (Peek() == 0) {
      const std::size_t next = ch_.window.find_first_not_of('\0', ch_.at);
      ch_.at = next == std::string::npos ? ch_.window.size() : next;
    }
  }
  // The logical end: the physical end or the end mark. A failure is not the end.
  bool AtEnd() {
    const int c = Peek();
    return c == -1 || c == EndMark;
  }
  bool Failed() const { return failed_; }
  // After a failure the read starts again where it began, fetching afresh.
  ErrorCode Fail() {
    ch_.window.clear();
    ch_.windowStart = start_;
    ch_.at = 0;
    ch_.windowReachesEnd = false;
    return ReadFailure(*ch_.drive);
  }
  void SkipLineEnd() {
    const int c = Peek();
    if (c == '\r') {
      Advance();
      if (Peek() == '\n') Advance();
    } else if (c == '\n') {
      Advance();
    }
  }

 private:
  Channel& ch_;
  std::uint64_t start_;
  bool failed_ = false;
};

// Starts a read on a channel: the channel valid, the drive ready.
ErrorCode StartRead(int channel, Mode mode, Channel*& ch) {
  if (const ErrorCode e = ChannelFor(channel, mode, ch); e != NoError) return e;
  if (!ch->drive->ready) return ErrorCode::DiskNotReady;
  return NoError;
}

// One guarded text read from an input channel: each attempt starts the read again and
// hands a reader at the channel's place to `read`; the check point follows the read.
template <class Read>
void GuardedTextRead(int channel, OperationSite site, Read read) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = StartRead(channel, Mode::Input, ch); e != NoError) return e;
    TextReader r(*ch);
    return read(r);
  });
  CheckPoint();
}

// Blanks, line ends and dropped bytes before an item.
void SkipBeforeItem(TextReader& r) {
  for (int c = r.Peek(); c == ' ' || c == '\r' || c == '\n' || c == 0; c = r.Peek()) {
    if (c == 0) {
      r.SkipZeros();
    } else {
      r.Advance();
    }
  }
}

// What ends an item: blanks, then a comma or a line end, are taken with it.
void SkipItemEnd(TextReader& r) {
  while (r.Peek() == ' ') r.Advance();
  if (r.Peek() == ',') {
    r.Advance();
  } else {
    r.SkipLineEnd();
  }
}

// Takes characters into the item until `stop` holds for one (or the file ends); bytes 0
// are dropped; at most the longest item.
template <class Stop>
void TakeUntil(TextReader& r, std::string& item, Stop stop) {
  for (int c = r.Peek(); c >= 0 && c != EndMark && !stop(c); c = r.Peek()) {
    if (c == 0) {
      r.SkipZeros();
      continue;
    }
    r.Advance();
    item += static_cast<char>(c);
    if (item.size() == MaxLineLength) break;
  }
}

// Passes over characters until `stop` holds for one (or the file ends).
template <class Stop>
void PassUntil(TextReader& r, Stop stop) {
  for (int c = r.Peek(); c >= 0 && c != EndMark && !stop(c); c = r.Peek()) r.Advance();
}

bool EndsLine(int c) {
  return c == '\r' || c == '\n';
}

ErrorCode ReadTextItem(TextReader& r, std::string& item) {
  item.clear();
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  SkipBeforeItem(r);
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  if (r.Peek() == '"') {
    // Everything up to the closing quote; what follows it up to the item's end is dropped.
    r.Advance();
    TakeUntil(r, item, [](int c) { return c == '"' || c == '\r'; });
    PassUntil(r, [](int c) { return c == ',' || EndsLine(c); });
    SkipItemEnd(r);
  } else {
    TakeUntil(r, item, [](int c) { return c == ',' || EndsLine(c); });
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (r.Peek() == ',') {
      r.Advance();
    } else {
      r.SkipLineEnd();
    }
  }
  return r.Failed() ? r.Fail() : NoError;
}

ErrorCode ReadNumberText(TextReader& r, std::string& text) {
  text.clear();
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  SkipBeforeItem(r);
  if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
  const auto ends = [](int c) { return c == ' ' || c == ',' || EndsLine(c); };
  TakeUntil(r, text, ends);
  PassUntil(r, ends);  // a number longer than an item can be: the rest is not read
  SkipItemEnd(r);
  return r.Failed() ? r.Fail() : NoError;
}

// The bytes of a record channel from `offset`, `length` of them, through the channel's
// window of the file (a block read only when the record lies outside it); fewer beyond
// the end.
ErrorCode ReadThroughWindow(Channel& ch, std::uint64_t offset, std::size_t length,
                            std::string& bytes) {
  const std::uint64_t windowEnd = ch.windowStart + ch.window.size();
  // Inside the window, or beyond the end of a file the window reaches the end of.
  const bool inside =
      offset >= ch.windowStart && (offset + length <= windowEnd || ch.windowReachesEnd);
  if (!inside) {
    const std::uint64_t start = offset - offset % ReadPiece;
    const std::size_t want = static_cast<std::size_t>(offset - start) + length + ReadPiece;
    std::string block;
    if (ch.reader->ReadAt(start, want, block) != HostError::None) return ReadFailure(*ch.drive);
    ch.windowStart = start;
    ch.windowReachesEnd = block.size() < want;
    ch.window = std::move(block);
  }
  const std::uint64_t from = offset - ch.windowStart;
  bytes = from < ch.window.size() ? ch.window.substr(static_cast<std::size_t>(from), length) : "";
  return NoError;
}

}  // namespace

// ---- Text ----

std::string ReadLine(int channel, OperationSite site) {
  std::string line;
  ReadLine(channel, line, site);
  return line;
}

void ReadLine(int channel, std::string& line, OperationSite site) {
  NoteRead(channel);
  GuardedTextRead(channel, site, [&](TextReader& r) {
    line.clear();
    if (r.AtEnd()) return r.Failed() ? r.Fail() : ErrorCode::InputPastEnd;
    for (int c = r.Peek(); c >= 0 && c != EndMark; c = r.Peek()) {
      // The plain characters that follow in the window go in at once.
      const std::string_view plain = r.PlainStretch(MaxLineLength - line.size());
      if (!plain.empty()) {
        line += plain;
        r.Skip(plain.size());
        if (line.size() < MaxLineLength) continue;
      } else if (c == 0) {
        r.SkipZeros();
        continue;
      } else {
        r.Advance();
        if (c == '\r') {
          if (r.Peek() == '\n') r.Advance();
          break;
        }
        line += static_cast<char>(c);
      }
      if (line.size() == MaxLineLength) {
        // A line end right after a full piece belongs to this read.
        r.SkipZeros();
        if (r.Peek() == '\r') r.SkipLineEnd();
        break;
      }
    }
    return r.Failed() ? r.Fail() : NoError;
  });
}

std::string ReadItem(int channel, OperationSite site) {
  std::string item;
  NoteRead(channel);
  GuardedTextRead(channel, site, [&](TextReader& r) { return ReadTextItem(r, item); });
  return item;
}

float ReadNumberItem(int channel, OperationSite site) {
  std::string text;
  NoteRead(channel);
  GuardedTextRead(channel, site, [&](TextReader& r) { return ReadNumberText(r, text); });
  return TextToNumber(text);
}

bool AtEnd(int channel) {
  Channel* open = ChannelNumbered(channel);
  if (open == nullptr) return true;
  Channel& ch = *open;
  switch (ch.mode) {
    case Mode::Input: {
      // A drive that is not ready, or a failing host, is not the end: the next read
      // reports it.
      if (!ch.drive->ready) return false;
      TextReader r(ch);
      const bool end = r.AtEnd();
      if (r.Failed()) (void)r.Fail();
      return end;
    }
    case Mode::Records: {
      if (!ch.drive->ready) return false;
      const auto index = static_cast<std::uint64_t>(ch.nextRecord - 1);
      const auto length = static_cast<std::uint64_t>(ch.recordLength);
      if (index >= FarthestOffset / length) return true;
      std::string byte;
      if (ReadThroughWindow(ch, index * length, 1, byte) != NoError) return false;
      return byte.empty();
    }
    default:
      return true;
  }
}

void WriteLine(int channel, std::string_view text, OperationSite site) {
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Output, ch); e != NoError) return e;
    if (const ErrorCode e = CheckDrive(*ch->drive, true); e != NoError) return e;
    ch->text += text;
    ch->text += "\r\n";
    return NoError;
  });
}

// ---- Records ----

std::string ReadRecord(int channel, OperationSite site) {
  long next = 1;
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = ChannelFor(channel, Mode::Records, ch); e != NoError) return e;
    next = ch->nextRecord;
    return NoError;
  });
  return ReadRecord(channel, next, site);
}

std::string ReadRecord(int channel, long recordNumber, OperationSite site) {
  std::string record;
  NoteRead(channel);
  Guarded(site, [&] {
    Channel* ch = nullptr;
    if (const ErrorCode e = StartRead(channel, Mode::Records, ch); e != NoError) return e;
    if (recordNumber < 1) return ErrorCode::BadRecordNumber;
    const auto length = static_cast<std::uint64_t>(ch->recordLength);
    const auto index = static_cast<std::uint64_t>(recordNumber - 1);
    record.clear();
    // Offsets past what any file can hold read as beyond the end.
    if (index < FarthestOffset / length) {
      if (const ErrorCode e =
              ReadThroughWindow(*ch, index * length, static_cast<std::size_t>(length), record);
          e != NoError) {
        return e;
      }
    }
    record.resize(static_cast<std::size_t>(length), '\0');  // beyond the end: zero bytes
    ch->nextRecord = recordNumber == LONG_MAX ? recordNumber : recordNumber + 1;
    return NoError;
  });
  CheckPoint();
  return record;
}
