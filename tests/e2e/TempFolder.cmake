# The e2e tests' temporary folder: made empty before they run (MODE=fresh), found empty after
# them all (MODE=empty), or the names of what they left there are the failure.
#   cmake -DDIR=... -DMODE=fresh|empty -P TempFolder.cmake
if(MODE STREQUAL "fresh")
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
else()
  file(GLOB left RELATIVE ${DIR} ${DIR}/*)
  if(left)
    message(FATAL_ERROR "temporary files left behind: ${left}")
  endif()
endif()
