# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a file's bytes into a C++ source as an array, for data a binary must carry
# wherever it is installed (the window's icon).
#   cmake -DINPUT=icon.png -DOUTPUT=Icon.cpp -DNAME=kIcon -P cmake/EmbedFile.cmake
# defines `const unsigned char NAME[]` and `const std::size_t NAMESize`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.new" "// Made by cmake/EmbedFile.cmake from ${source}; do not edit.\n"
  "#include <cstddef>\n"
  "extern const unsigned char ${NAME}[];\n"
  "extern const std::size_t ${NAME}Size;\n"
  "const unsigned char ${NAME}[] = {${bytes}};\n"
  "const std::size_t ${NAME}Size = ${size};\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
