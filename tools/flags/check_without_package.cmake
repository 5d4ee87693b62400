# Runs the flag rasteriser with no npm and no pre-fetched package: it must fail and say
# how to build offline; with NEUTRAL_ONLY it must make every picture neutral and go on.
#
#   cmake -DRASTERISE= -DCODES= -DNEUTRAL= -DRSVG= -DLICENSE= -DWORK= -P check_without_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")

function(run_rasteriser neutral_only out_rc out_err)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DCODES=${CODES} -DNEUTRAL=${NEUTRAL} -DOUT_DIR=${WORK}/out
            -DWORK_DIR=${WORK}/work -DNPM= -DRSVG=${RSVG} -DPACKAGE=flag-icons@7.5.0
            -DTARBALL_NAME=flag-icons-7.5.0.tgz -DTARBALL_SHA256=0 -DTARBALL=
            -DLICENSE=${LICENSE} -DSTATUS=${WORK}/status.txt -DSTAMP=${WORK}/stamp
            -DNEUTRAL_ONLY=${neutral_only} -P "${RASTERISE}"
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_err} "${err}" PARENT_SCOPE)
endfunction()

run_rasteriser(OFF rc err)
if(rc EQUAL 0)
  message(FATAL_ERROR "without the package the flags did not fail the build")
endif()
if(NOT err MATCHES "npm was not found" OR NOT err MATCHES "VELNOR_NEUTRAL_FLAGS=ON")
  message(FATAL_ERROR "the failure does not say what is missing and how to opt out:\n${err}")
endif()
if(EXISTS "${WORK}/out/manifest.txt")
  message(FATAL_ERROR "a failed run left pictures behind")
endif()

run_rasteriser(ON rc err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "with neutral flags asked for, the run failed:\n${err}")
endif()
file(STRINGS "${WORK}/status.txt" status)
if(NOT status MATCHES "source=neutral")
  message(FATAL_ERROR "the neutral run did not report neutral flags: ${status}")
endif()
file(STRINGS "${WORK}/out/manifest.txt" names)
list(LENGTH names n)
if(NOT n EQUAL 247)
  message(FATAL_ERROR "the neutral run made ${n} pictures, not 247")
endif()
