#include "hosts/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              std::span<const std::uint8_t> data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

// A piece of the deflate (RFC 1951) bit stream: its bits in the order they go out, least
// significant first, and how many.
struct StreamBits {
  std::uint64_t bits;
  int length;
};

// Two pieces one after the other, as one.
constexpr StreamBits Join(StreamBits first, StreamBits second) {
  return {first.bits | (second.bits << first.length), first.length + second.length};
}

// The bit stream, written through a pointer into a buffer with room enough for it: pieces
// gather in a 64-bit buffer, whose lower 32 bits are stored at once when they are full.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* out) : at_(out) {}

  // At most 32 bits at a time.
  void Put(StreamBits piece) {
    buffer_ |= piece.bits << filled_;
    filled_ += static_cast<unsigned>(piece.length);
    if (filled_ < 32) return;
    const auto full = static_cast<std::uint32_t>(buffer_);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at_, &full, sizeof full);
    } else {
      for (int i = 0; i < 4; ++i) at_[i] = static_cast<std::uint8_t>(full >> (8 * i));
    }
    at_ += 4;
    buffer_ >>= 32;
    filled_ -= 32;
  }

  // Ends the stream with 0 bits on a whole byte; where the next byte goes.
  std::uint8_t* Finish() {
    for (; filled_ > 0; filled_ -= std::min(filled_, 8u)) {
      *at_++ = static_cast<std::uint8_t>(buffer_);
      buffer_ >>= 8;
    }
    return at_;
  }

 private:
  std::uint8_t* at_;
  std::uint64_t buffer_ = 0;  // the bits not yet stored: fewer than 32
  unsigned filled_ = 0;
};

// A Huffman code as it goes into the bit stream: its bits reversed, and its length.
constexpr StreamBits Reversed(std::uint32_t code, int length) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return {reversed, length};
}

// The fixed literal/length code of symbol 0..287.
constexpr StreamBits FixedCode(int symbol) {
  if (symbol < 144) return Reversed(0x30u + static_cast<std::uint32_t>(symbol), 8);
  if (symbol < 256) return Reversed(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  if (symbol < 280) return Reversed(static_cast<std::uint32_t>(symbol - 256), 7);
  return Reversed(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

constexpr auto FixedCodes = [] {
  std::array<StreamBits, 288> codes{};
  for (int symbol = 0; symbol < 288; ++symbol)
    codes[static_cast<std::size_t>(symbol)] = FixedCode(symbol);
  return codes;
}();

// The length symbols 257..285: the shortest length of each and its extra bits.
constexpr std::uint16_t LengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                        15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

static_assert(std::size(LengthBase) == 29 && std::size(LengthExtra) == 29);

constexpr std::size_t LongestCopy = 258;

// A copy of `length` (3..258) bytes from one byte back, a run of the byte before: its
// length symbol, the symbol's extra bits and distance code 0, as one piece of the stream.
constexpr auto CopyCodes = [] {
  std::array<StreamBits, LongestCopy + 1> codes{};
  for (int length = 3, i = 0; length <= static_cast<int>(LongestCopy); ++length) {
    while (i < 28 && LengthBase[i + 1] <= length) ++i;
    const StreamBits symbol = FixedCodes[static_cast<std::size_t>(257 + i)];
    const auto extra = static_cast<std::uint64_t>(length - LengthBase[i]);
    const StreamBits distance = {0, 5};  // distance code 0: one byte back
    codes[static_cast<std::size_t>(length)] = Join(Join(symbol, {extra, LengthExtra[i]}), distance);
  }
  return codes;
}();

constexpr std::size_t LongestShortRun = LongestCopy + 1;  // a literal and one copy

// The code of a run of `length` (1..259) bytes of `value` as one piece of at most 27 bits:
// its literal, then one or two literals more or one copy of the rest from one byte back.
constexpr StreamBits ShortRun(std::uint8_t value, std::size_t length) {
  const StreamBits literal = FixedCodes[value];
  if (length > 3) return Join(literal, CopyCodes[length - 1]);
  StreamBits run = literal;
  for (std::size_t i = 1; i < length; ++i) run = Join(run, literal);
  return run;
}

// A short run of dark (0) or lit (255) bytes, nearly all of a screen's, as it goes out: its
// code, and its part of the checksum's sums (see AddToSums), looked up by 2 length + lit.
struct TwoLevelRun {
  std::uint32_t bits;  // its code
  std::uint32_t length;
  std::uint32_t total;
  std::uint32_t places;
};

constexpr auto TwoLevelRuns = [] {
  std::array<TwoLevelRun, 2 * (LongestShortRun + 1)> runs{};
  for (std::uint32_t length = 1; length <= LongestShortRun; ++length) {
    for (std::uint32_t lit = 0; lit < 2; ++lit) {
      const std::uint32_t value = 255 * lit;
      const StreamBits code = ShortRun(static_cast<std::uint8_t>(value), length);
      runs[2 * length + lit] = {static_cast<std::uint32_t>(code.bits),
                                static_cast<std::uint32_t>(code.length), value * length,
                                value * (length * (length - 1) / 2)};
    }
  }
  return runs;
}();

// The zlib stream of a picture's bytes, given as runs of equal bytes: one block of fixed
// codes in which a run after its first byte is copies from one byte back. Screens are long
// runs of dark and lit pixels, so this is small and much quicker than a search for
// matches. The Adler-32 sum is carried run by run. The bytes come either through Add or,
// for pictures of dark and lit bytes alone, through PutTwoLevelRun.
class RunDeflater {
 public:
  // For a picture of `bytes` bytes in all, filter bytes included. No run's code is longer
  // than 9 bits a byte (a run of 4 or more is 27 bits at most, and 18 more for each further
  // 256 bytes), so the buffer is made large enough at once, for the zlib header, the
  // block's 3 bits, the bytes, the end of the block and the checksum, and is then filled
  // without a check; only what is written of it is ever touched.
  explicit RunDeflater(std::uint64_t bytes)
      : out_(std::make_unique_for_overwrite<std::uint8_t[]>(BufferSize(bytes))), bits_(out_.get()) {
    bits_.Put({0x0178, 16});  // the zlib header 78 01: deflate, 32K window, fastest
    bits_.Put({0b011, 3});    // the final block, of fixed codes
  }

  // `count` (at least 1) more bytes of `value`: they join the run they continue.
  void Add(std::uint8_t value, std::size_t count) {
    if (value == value_) {
      count_ += count;
      return;
    }
    Emit();
    value_ = value;
    count_ = count;
  }

  // The run of dark (lit 0) or lit (1) bytes from the end of the last run up to byte
  // `end`, for pictures of only those two values, given as runs that end where the value
  // changes.
  void PutTwoLevelRun(std::uint64_t lit, std::uint64_t end) {
    const std::uint64_t length = end - placed_;
    if (length > LongestShortRun) return EmitLong(lit ? 255 : 0, length);
    const TwoLevelRun run = TwoLevelRuns[2 * length + lit];
    if (lit) AddToSums(run.total, run.places, 0);  // a dark run adds nothing to them
    placed_ = end;
    bits_.Put({run.bits, static_cast<int>(run.length)});
  }

  // The stream, which lasts as long as the deflater.
  std::span<const std::uint8_t> Finish() {
    Emit();
    bits_.Put(FixedCodes[256]);  // end of block
    std::uint8_t* end = bits_.Finish();
    const std::uint32_t adler = Adler32();
    for (int shift = 24; shift >= 0; shift -= 8) *end++ = static_cast<std::uint8_t>(adler >> shift);
    return {out_.get(), end};
  }

 private:
  static constexpr std::uint64_t AdlerBase = 65521;
  static constexpr std::uint64_t MostBytes = std::uint64_t{1} << 46;  // see AddToSums

  static std::size_t BufferSize(std::uint64_t bytes) {
    if (bytes >= MostBytes) throw std::length_error("the picture is too large for a PNG here");
    return static_cast<std::size_t>((16 + 3 + 9 * bytes + 7 + 7) / 8 + 4);
  }

  // The checksum: for bytes d_0 .. d_(N-1), Adler-32's A is 1 + the sum of d_j and its B is
  // N + the sum of (N - j) d_j, each byte counted once for every byte from it to the end.
  // So only the total of the bytes and that of their values times their places are kept:
  // n bytes of value v from placed_ on add `total` = v n to the first, and total placed_ +
  // `places`, where places = v n (n - 1) / 2, to the second; dark bytes add nothing. With
  // n at most 259 and places below 2^46 that is less than 2^63, and the second total is
  // reduced once it reaches 2^48 (as a picture of some million lit bytes does), so it
  // never wraps.
  void AddToSums(std::uint64_t total, std::uint64_t places, std::uint64_t n) {
    total_ += total;
    weighted_ += total * placed_ + places;
    if (weighted_ >= (std::uint64_t{1} << 48)) weighted_ %= AdlerBase;
    placed_ += n;
  }

  // n bytes of value v: nothing but their places for dark ones, else in steps of at most
  // 259 bytes, which keep each addition small.
  void AddRunToSums(std::uint8_t v, std::uint64_t n) {
    if (v == 0) {
      placed_ += n;
      return;
    }
    for (std::uint64_t step = 0; n > 0; n -= step) {
      step = std::min<std::uint64_t>(n, LongestShortRun);
      AddToSums(v * step, v * (step * (step - 1) / 2), step);
    }
  }

  std::uint32_t Adler32() const {
    const std::uint64_t n = placed_ % AdlerBase;
    const std::uint64_t a = (1 + total_) % AdlerBase;
    const std::uint64_t b =
        (n + n * (total_ % AdlerBase) + AdlerBase - weighted_ % AdlerBase) % AdlerBase;
    return static_cast<std::uint32_t>((b << 16) | a);
  }

  // The run waiting: most are short and go out as one piece. (There is none before the
  // first byte, nor at all for runs given through PutTwoLevelRun.)
  void Emit() {
    if (count_ == 0) return;
    if (count_ > LongestShortRun) return EmitLong(value_, count_);
    bits_.Put(ShortRun(value_, count_));
    AddRunToSums(value_, count_);
  }

  // A long run: its literal, then copies of 258 bytes but for the last two, which leave
  // the last at least three.
  void EmitLong(std::uint8_t value, std::uint64_t count) {
    AddRunToSums(value, count);
    StreamBits head = FixedCodes[value];
    for (std::uint64_t repeats = count - 1; repeats > 0; head = {0, 0}) {
      std::uint64_t copy = std::min<std::uint64_t>(repeats, LongestCopy);
      if (repeats > LongestCopy && repeats - LongestCopy < 3) copy = repeats - 3;
      bits_.Put(Join(head, CopyCodes[copy]));
      repeats -= copy;
    }
  }

  std::unique_ptr<std::uint8_t[]> out_;
  BitWriter bits_;
  std::uint8_t value_ = 0;
  std::size_t count_ = 0;
  std::uint64_t placed_ = 0;    // the bytes added to the sums: the place of the next
  std::uint64_t total_ = 0;     // their values, in total
  std::uint64_t weighted_ = 0;  // their values times their places, in total
};

std::vector<std::uint8_t> WrapPng(int width, int height, std::span<const std::uint8_t> packed,
                                  std::uint8_t bitDepth = 8) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.reserve(packed.size() + 64);
  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header.push_back(bitDepth);
  header.push_back(0);  // colour type: grey
  header.push_back(0);  // compression: deflate
  header.push_back(0);  // filter method
  header.push_back(0);  // no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// The length of the run of `value` at the start of `bytes`, at most `limit` bytes long:
// eight bytes are compared at once, and the first that differs is found from its bits.
std::size_t RunLength(const std::uint8_t* bytes, std::size_t limit, std::uint8_t value) {
  const std::uint64_t pattern = 0x0101010101010101u * value;
  std::size_t length = 0;
  for (; length + 8 <= limit; length += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + length, sizeof word);
    if (const std::uint64_t differ = word ^ pattern; differ != 0) {
      const int same = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                  : std::countl_zero(differ);
      return length + static_cast<std::size_t>(same / 8);
    }
  }
  while (length < limit && bytes[length] == value) ++length;
  return length;
}

// Up to eight bytes as a word, the first in its highest bits.
std::uint64_t BigEndianWord(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t word = 0;
  if (count == 8) {
    for (std::size_t i = 0; i < 8; ++i) word = (word << 8) | bytes[i];
    return word;
  }
  for (std::size_t i = 0; i < count; ++i) word = (word << 8) | bytes[i];
  return word << (8 * (8 - count));
}

}  // namespace

std::vector<std::uint8_t> EncodeGreyPng(const std::vector<std::uint8_t>& pixels, int width,
                                        int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("EncodeGreyPng: the pixels do not match the size");
  }
  const auto rowLength = static_cast<std::size_t>(width);
  RunDeflater deflater(pixels.size() + static_cast<std::size_t>(height));
  const std::uint8_t* row = pixels.data();
  for (int y = 0; y < height; ++y, row += rowLength) {
    deflater.Add(0, 1);  // filter type 0 (none) in front of each row
    for (std::size_t x = 0; x < rowLength;) {
      const std::size_t same = RunLength(row + x, rowLength - x, row[x]);
      deflater.Add(row[x], same);
      x += same;
    }
  }
  return WrapPng(width, height, deflater.Finish());
}

std::vector<std::uint8_t> EncodeTwoLevelPng(const std::vector<std::uint8_t>& bits, int width,
                                            int height) {
  const std::size_t rowBytes = width > 0 ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
  if (width <= 0 || height <= 0 || bits.size() != rowBytes * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("EncodeTwoLevelPng: the bits do not match the size");
  }
  const auto rowLength = static_cast<std::uint64_t>(width) + 1;  // the filter byte and pixels
  RunDeflater deflater(rowLength * static_cast<std::uint64_t>(height));
  // The runs end where a pixel differs from the one before it: found 64 pixels at a time,
  // as the set bits of the word of pixels xor the same word moved on by one pixel.
  std::uint64_t lit = 0;  // 1 if the last pixel, and the run that goes on from it, is lit
  std::uint64_t at = 0;   // where the next pixel is in the stream
  const auto putRuns = [&](std::uint64_t word, std::uint64_t pixels) {
    std::uint64_t changes = (word ^ ((word >> 1) | (lit << 63))) & pixels;
    // Each change found is moved out at the top, and `end` follows it.
    for (std::uint64_t end = at; changes != 0; lit ^= 1, changes <<= 1, ++end) {
      const int skip = std::countl_zero(changes);
      end += static_cast<std::uint64_t>(skip);
      changes <<= skip;
      deflater.PutTwoLevelRun(lit, end);
    }
  };
  const std::size_t words = static_cast<std::size_t>(width) / 64;
  const int lastPixels = width % 64;  // in a last word of fewer than 64
  for (const std::uint8_t* row = bits.data(); row != bits.data() + bits.size(); row += rowBytes) {
    // The filter byte (type 0, none) in front of the row is dark.
    if (lit) deflater.PutTwoLevelRun(1, at);
    lit = 0;
    ++at;
    const std::uint8_t* word = row;
    for (std::size_t i = 0; i < words; ++i, word += 8, at += 64) {
      std::uint64_t same;  // 64 pixels of the run's value, the most of a screen, go on with it
      std::memcpy(&same, word, sizeof same);
      if (same != 0 - lit) putRuns(BigEndianWord(word, 8), ~0ull);
    }
    if (lastPixels > 0) {
      putRuns(BigEndianWord(word, rowBytes - 8 * words), ~(~0ull >> lastPixels));
      at += static_cast<std::uint64_t>(lastPixels);
    }
  }
  deflater.PutTwoLevelRun(lit, at);
  return WrapPng(width, height, deflater.Finish());
}

std::vector<std::uint8_t> EncodeCompactPng(const std::vector<std::uint8_t>& pixels, int width,
                                           int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("EncodeCompactPng: the pixels do not match the size");
  }
  // One bit a pixel, each row behind filter type 2 (up): its bytes less those of the row
  // above, so that a repeated row is all zeros.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(height) * (rowBytes + 1), 0);
  std::vector<std::uint8_t> above(rowBytes, 0);
  std::vector<std::uint8_t> bits(rowBytes);
  for (int y = 0; y < height; ++y) {
    std::fill(bits.begin(), bits.end(), 0);
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (row[x] != 0)
        bits[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
    out[0] = 2;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      out[i + 1] = static_cast<std::uint8_t>(bits[i] - above[i]);
    }
    above.swap(bits);
  }
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
    throw std::runtime_error("EncodeCompactPng: zlib refused to start");
  }
  std::vector<std::uint8_t> packed(deflateBound(&stream, static_cast<uLong>(rows.size())));
  stream.next_in = rows.data();
  stream.avail_in = static_cast<uInt>(rows.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const int done = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (done != Z_STREAM_END) throw std::runtime_error("EncodeCompactPng: zlib did not finish");
  return WrapPng(width, height, packed, 1);
}
