# Writes the code table as a C++ include fragment: 247 string literals,
# comma-separated, in table order, for `static const char* const kKodlar[] = {...}`.
#   cmake -DCODES=<table> -DOUT=<.inc> -P write_flag_codes.cmake
cmake_minimum_required(VERSION 3.25)  # list() keeps empty entries (CMP0007)
include(${CMAKE_CURRENT_LIST_DIR}/FlagCodes.cmake)
velnor_read_flag_codes("${CODES}" codes)
set(body "// Generated from tools/flags/country_codes.txt; entry i goes with zBayraklar picture i.\n")
set(index 0)
foreach(code IN LISTS codes)
  string(APPEND body "\"${code}\",  // ${index}\n")
  math(EXPR index "${index} + 1")
endforeach()
# Rewrite only on change, so the game is not recompiled for nothing.
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
