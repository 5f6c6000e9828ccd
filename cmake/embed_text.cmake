# Puts a text file into the program: run as
#   cmake -DINPUT=FILE -DOUTPUT=FILE.cpp -DNAME=Name -DHEADER=folder/header.h -P embed_text.cmake
# it writes FILE.cpp defining `const std::string_view Name`, the file's bytes.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
math(EXPR size "${digits} / 2")
file(WRITE "${OUTPUT}.new" "// Made by the build from ${INPUT}.\n#include \"${HEADER}\"\n\n"
  "namespace {\nconst unsigned char Bytes[${size} + 1] = {\n${bytes}0};\n}  // namespace\n\n"
  "const std::string_view ${NAME}(reinterpret_cast<const char*>(Bytes), ${size});\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
