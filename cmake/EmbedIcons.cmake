# Writes the PNG renderings of the icon as C++ byte arrays, so that the
# program carries its icon without finding files at run time.
#   cmake -DPNG_DIR=DIR -DSIZES="16;32" -DOUTPUT=FILE -P EmbedIcons.cmake
set(text "// Generated at build time by cmake/EmbedIcons.cmake from data/org.pelvaro.pelvaro.svg.\n\n")
string(APPEND text "#include \"app_icon_data.h\"\n\nnamespace\n{\n")
set(table "")
foreach(size IN LISTS SIZES)
  file(READ ${PNG_DIR}/icon-${size}.png hex HEX)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 row)
  string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
  string(APPEND text "const unsigned char kIcon${size}[] = {\n    ${bytes}\n};\n")
  string(APPEND table "    {kIcon${size}, sizeof kIcon${size}},\n")
endforeach()
list(LENGTH SIZES count)
string(APPEND text "}  // namespace\n\nconst EmbeddedPng kPelvaroIconPngs[] = {\n${table}};\n")
string(APPEND text "const size_t kPelvaroIconPngCount = ${count};\n")
file(WRITE ${OUTPUT} "${text}")
