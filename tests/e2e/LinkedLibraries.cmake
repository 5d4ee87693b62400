# The program opens libcurl and libcrypto when first needed (LateLibrary): linked, they and
# what they link would be loaded before main. Fails when one of them is a needed library.
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed (${rc})")
endif()
foreach(lib IN LISTS LATE)
  string(FIND "${out}" "[${lib}]" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} links ${lib}, which it opens when first needed")
  endif()
endforeach()
