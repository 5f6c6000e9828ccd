#include "hosts/png_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

// Deflate (RFC 1951) with the fixed codes, written least significant bit first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  // At most 32 bits at a time; they go out four bytes at once.
  void Put(std::uint32_t bits, int count) {
    buffer_ |= static_cast<std::uint64_t>(bits) << filled_;
    filled_ += count;
    if (filled_ < 32) return;
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(buffer_), static_cast<std::uint8_t>(buffer_ >> 8),
        static_cast<std::uint8_t>(buffer_ >> 16), static_cast<std::uint8_t>(buffer_ >> 24)};
    out_.insert(out_.end(), bytes, bytes + 4);
    buffer_ >>= 32;
    filled_ -= 32;
  }

  void Flush() {
    for (; filled_ > 0; filled_ -= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
    }
    buffer_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// A Huffman code as it goes into the bit stream: its bits reversed, and its length.
struct Code {
  std::uint16_t bits;
  std::uint8_t length;
};

constexpr Code Reversed(std::uint32_t code, int length) {
  std::uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return {static_cast<std::uint16_t>(reversed), static_cast<std::uint8_t>(length)};
}

// The fixed literal/length code of symbol 0..287.
constexpr Code FixedCode(int symbol) {
  if (symbol < 144) return Reversed(0x30u + static_cast<std::uint32_t>(symbol), 8);
  if (symbol < 256) return Reversed(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  if (symbol < 280) return Reversed(static_cast<std::uint32_t>(symbol - 256), 7);
  return Reversed(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

constexpr auto FixedCodes = [] {
  std::array<Code, 288> codes{};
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

// Bits of the stream in the order they go out, and how many.
struct StreamBits {
  std::uint32_t bits;
  int length;
};

void PutSymbol(BitWriter& bits, int symbol) {
  const Code code = FixedCodes[static_cast<std::size_t>(symbol)];
  bits.Put(code.bits, code.length);
}

// A copy of `length` (3..258) bytes from one byte back, a run of the byte before: its
// length symbol, the symbol's extra bits and distance code 0, as one piece of the stream.
constexpr auto CopyCodes = [] {
  std::array<StreamBits, 259> codes{};
  for (int length = 3, i = 0; length <= 258; ++length) {
    while (i < 28 && LengthBase[i + 1] <= length) ++i;
    const Code symbol = FixedCodes[static_cast<std::size_t>(257 + i)];
    const auto extra = static_cast<std::uint32_t>(length - LengthBase[i]);
    codes[static_cast<std::size_t>(length)] = {symbol.bits | (extra << symbol.length),
                                               symbol.length + LengthExtra[i] + 5};
  }
  return codes;
}();

void PutRepeat(BitWriter& bits, int length) {
  const StreamBits& copy = CopyCodes[static_cast<std::size_t>(length)];
  bits.Put(copy.bits, copy.length);
}

// The zlib stream of a picture's bytes, given as runs of equal bytes: one block of fixed
// codes in which a run after its first byte is copies from one byte back. Screens are long
// runs of dark and lit pixels, so this is small and much quicker than a search for
// matches. The Adler-32 sum is carried run by run.
class RunDeflater {
 public:
  RunDeflater() {
    out_.reserve(1 << 14);
    out_.insert(out_.end(), {0x78, 0x01});  // deflate, 32K window, fastest
    bits_.Put(1, 1);                        // the final block
    bits_.Put(1, 2);                        // fixed codes
  }

  void Add(std::uint8_t value, std::size_t count) {
    if (count == 0) return;
    if (count_ > 0 && value == value_) {
      count_ += count;
      return;
    }
    Emit();
    value_ = value;
    count_ = count;
  }

  std::vector<std::uint8_t> Finish() {
    Emit();
    PutSymbol(bits_, 256);  // end of block
    bits_.Flush();
    PutU32(out_, static_cast<std::uint32_t>(((sumB_ % AdlerBase) << 16) | (sumA_ % AdlerBase)));
    return std::move(out_);
  }

 private:
  static constexpr std::uint64_t AdlerBase = 65521;

  // Adds n bytes of value v to the sums: A grows by n v, B by n A + v n (n + 1) / 2. The
  // sums are kept whole and reduced only when they grow large: with A below 2^32 and n
  // below 2^24 one step adds less than 2^57 to B.
  void AddToSums(std::uint8_t v, std::size_t n) {
    constexpr std::uint64_t MaxStep = std::uint64_t{1} << 24;
    while (n > 0) {
      const std::uint64_t m = std::min<std::uint64_t>(n, MaxStep);
      sumB_ += m * sumA_ + v * (m * (m + 1) / 2);
      sumA_ += m * v;
      if (sumA_ >= (std::uint64_t{1} << 32) || sumB_ >= (std::uint64_t{1} << 62)) {
        sumA_ %= AdlerBase;
        sumB_ %= AdlerBase;
      }
      n -= static_cast<std::size_t>(m);
    }
  }

  void Emit() {
    if (count_ == 0) return;
    AddToSums(value_, count_);
    PutSymbol(bits_, value_);
    std::size_t repeats = count_ - 1;
    while (repeats >= 3) {
      // A copy is 3..258 bytes long; a remainder too short for one more shortens this one.
      std::size_t copy = std::min<std::size_t>(repeats, 258);
      if (repeats > 258 && repeats - 258 < 3) copy = repeats - 3;
      PutRepeat(bits_, static_cast<int>(copy));
      repeats -= copy;
    }
    for (std::size_t i = 0; i < repeats; ++i) PutSymbol(bits_, value_);
    count_ = 0;
  }

  std::vector<std::uint8_t> out_;
  BitWriter bits_{out_};
  std::uint8_t value_ = 0;
  std::size_t count_ = 0;
  std::uint64_t sumA_ = 1;
  std::uint64_t sumB_ = 0;
};

std::vector<std::uint8_t> WrapPng(int width, int height, const std::vector<std::uint8_t>& packed,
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

}  // namespace

std::vector<std::uint8_t> EncodeGreyPng(const std::vector<std::uint8_t>& pixels, int width,
                                        int height) {
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("EncodeGreyPng: the pixels do not match the size");
  }
  RunDeflater deflater;
  const std::uint8_t* row = pixels.data();
  for (int y = 0; y < height; ++y, row += width) {
    deflater.Add(0, 1);  // filter type 0 (none) in front of each row
    for (int x = 0; x < width;) {
      int end = x + 1;
      while (end < width && row[end] == row[x]) ++end;
      deflater.Add(row[x], static_cast<std::size_t>(end - x));
      x = end;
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
  const std::size_t wholeBytes = static_cast<std::size_t>(width) / 8;
  RunDeflater deflater;
  const std::uint8_t* row = bits.data();
  for (int y = 0; y < height; ++y, row += rowBytes) {
    deflater.Add(0, 1);  // filter type 0 (none) in front of each row
    for (std::size_t b = 0; b < rowBytes; ++b) {
      // Eight whole dark or lit bytes at once: the most of a screen.
      if (b + 8 <= wholeBytes) {
        std::uint64_t word;
        std::memcpy(&word, row + b, sizeof word);
        if (word == 0 || word == ~std::uint64_t{0}) {
          deflater.Add(row[b], 64);
          b += 7;
          continue;
        }
      }
      const int count = std::min(8, width - static_cast<int>(8 * b));
      if (count == 8 && (row[b] == 0x00 || row[b] == 0xFF)) {
        deflater.Add(row[b], 8);
        continue;
      }
      // The runs of equal bits within the byte, from its highest bit.
      std::uint8_t byte = row[b];
      for (int left = count; left > 0;) {
        const bool lit = (byte & 0x80) != 0;
        const int same = std::min(lit ? std::countl_one(byte) : std::countl_zero(byte), left);
        deflater.Add(lit ? std::uint8_t{255} : std::uint8_t{0}, static_cast<std::size_t>(same));
        byte = static_cast<std::uint8_t>(byte << same);
        left -= same;
      }
    }
  }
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

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& error) {
  // An old file (the dump of an earlier run) is written over in place and cut to length
  // rather than emptied first, which would have the file system free its blocks and
  // allocate them again.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const auto length = static_cast<off_t>(bytes.size());
  if (ok && st.st_size > length) ok = ::ftruncate(fd, length) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) error = path + ": write failed";
  return ok;
}
