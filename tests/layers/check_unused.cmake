# Fails when FILE mentions UNUSED.
file(STRINGS "${FILE}" hits REGEX "${UNUSED}")
list(LENGTH hits n)
if(n GREATER 0)
  list(GET hits 0 first)
  message(FATAL_ERROR "${UNUSED} is in the build (${n} lines), e.g.: ${first}")
endif()
