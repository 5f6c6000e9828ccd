// orbiplot picture IMAGE OUT.png [--scale N] [--aspect]: a screen image file as a PNG file.
#include <iostream>

#include "app/file_commands.h"
#include "app/read_file.h"
#include "convert/screen_picture.h"
#include "hosts/output_file.h"
#include "hosts/png_writer.h"
#include "platform/image_file.h"

namespace {

int Fail(const std::string& why) {
  std::cerr << "orbiplot picture: " << why << '\n';
  return 1;
}

}  // namespace

int ReadPictureScale(const std::string& text) {
  int scale = 0;
  for (char c : text) {
    // Testing the bound before each further digit keeps the value below ten times the maximum plus
    // ten, however long the text is. Signs and blanks are refused, leading zeros are not: "01"
    // reads as 1.
    if (c < '0' || c > '9' || scale > MaxPictureScale) return 0;
    scale = scale * 10 + (c - '0');
  }
  // The loop tests the value before each digit, so the last digit is checked here. An empty text
  // or "0" also ends as 0, the refusal.
  return scale <= MaxPictureScale ? scale : 0;
}

int PictureCommand(const ParsedArgs& parsed) {
  int scale = 1;
  if (const std::optional<std::string> text = parsed.Value("--scale")) {
    scale = ReadPictureScale(*text);
    if (scale == 0) {
      return RefuseCommand(Command::Picture, "--scale takes a whole number from 1 to " +
                                                 std::to_string(MaxPictureScale));
    }
  }
  // ParseArgs doesn't count the names, so the caller must make sure there are two.
  const std::string& input = parsed.names[0];
  const std::string& output = parsed.names[1];
  // Only the bytes a screen image file can hold are read; what follows is not part of it.
  std::vector<std::uint8_t> bytes;
  const FileRead read = ReadWholeFile(input, bytes, LongestImageFile, true);
  if (read.fault != FileRead::Fault::None) return Fail(ReadRefusal(read, input, LongestImageFile));
  const ScreenImageRead image = ReadScreenImageBytes(bytes);
  if (!image.ok) return Fail(input + ": " + image.error);
  const GreyPicture picture =
      EnlargePicture(PictureOfDisplay(image.display), scale, parsed.Has("--aspect"));
  const std::vector<std::uint8_t> png = EncodeGreyPng(picture.pixels, picture.width, picture.height);
  std::string error;
  // Reached only once the image is read and encoded, so a bad input leaves an existing output as
  // it was.
  if (!WriteOutputFile(output,
                       std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                       error)) {
    return Fail("cannot write " + output + ": " + error);
  }
  return 0;
}
