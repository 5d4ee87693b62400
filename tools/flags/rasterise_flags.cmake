# Makes the flag pictures of zBayraklar: picture i (NNN.png) belongs to entry i
# of the code table. Real flags come from the SVGs of the npm package
# flag-icons (MIT), rasterised with rsvg-convert; the neutral picture stands in
# for the empty code and for codes the package has no flag for. When the package
# can't be had (no npm, no network, no rsvg-convert) the build fails and says why,
# unless NEUTRAL_ONLY is set (an offline build that asked for neutral flags): then
# every entry gets the neutral picture and the build goes on.
#
#   cmake -DCODES= -DNEUTRAL= -DOUT_DIR= -DWORK_DIR= -DNPM= -DRSVG= -DPACKAGE=
#         -DTARBALL_NAME= -DTARBALL_SHA256= [-DTARBALL=] -DLICENSE= -DSTATUS= -DSTAMP=
#         [-DNEUTRAL_ONLY=ON] -P rasterise_flags.cmake
cmake_minimum_required(VERSION 3.25)  # list() keeps empty entries (CMP0007)
include(${CMAKE_CURRENT_LIST_DIR}/FlagCodes.cmake)
velnor_read_flag_codes("${CODES}" codes)

file(MAKE_DIRECTORY "${OUT_DIR}" "${WORK_DIR}")
set(problem "")

# --- the package -----------------------------------------------------------------
set(tgz "${WORK_DIR}/${TARBALL_NAME}")
if(TARBALL AND EXISTS "${TARBALL}")
  file(COPY_FILE "${TARBALL}" "${tgz}")
endif()
set(have_tgz FALSE)
if(EXISTS "${tgz}")
  file(SHA256 "${tgz}" sum)
  if(sum STREQUAL TARBALL_SHA256)
    set(have_tgz TRUE)  # already fetched by an earlier build
  else()
    file(REMOVE "${tgz}")
  endif()
endif()
if(NOT have_tgz)
  if(NOT NPM)
    set(problem "npm was not found")
  else()
    execute_process(
      COMMAND "${NPM}" pack "${PACKAGE}" --loglevel=error --pack-destination "${WORK_DIR}"
              --cache "${WORK_DIR}/npm-cache" --no-update-notifier
              --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=5000
      WORKING_DIRECTORY "${WORK_DIR}"
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 180)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${tgz}")
      string(STRIP "${err}" err)
      string(REGEX MATCH "^[^\n]*" err "${err}")  # npm's first line says enough
      set(problem "npm pack ${PACKAGE} failed (${rc}): ${err}")
    else()
      file(SHA256 "${tgz}" sum)
      if(NOT sum STREQUAL TARBALL_SHA256)
        file(REMOVE "${tgz}")
        set(problem "${TARBALL_NAME} does not have the expected SHA-256 (got ${sum})")
      endif()
    endif()
  endif()
endif()

set(svg_dir "${WORK_DIR}/package/flags/4x3")
if(problem STREQUAL "")
  file(REMOVE_RECURSE "${WORK_DIR}/package")
  file(ARCHIVE_EXTRACT INPUT "${tgz}" DESTINATION "${WORK_DIR}" PATTERNS "package/flags/4x3/*.svg")
  if(NOT IS_DIRECTORY "${svg_dir}")
    set(problem "${TARBALL_NAME} holds no flags/4x3 folder")
  endif()
endif()
if(problem STREQUAL "" AND NOT RSVG)
  set(problem "rsvg-convert (Debian package librsvg2-bin) was not found")
endif()
if(NOT problem STREQUAL "")
  string(REGEX REPLACE "[\r\n]+" " " problem "${problem}")
  if(NOT NEUTRAL_ONLY)
    message(FATAL_ERROR "Flags: ${problem}. The flag pictures need npm with its registry "
                        "reachable (Debian package npm, installed by scripts/deps.sh) or "
                        "-DVELNOR_FLAG_ICONS_TARBALL=<file>, and rsvg-convert (librsvg2-bin). "
                        "For an offline build without real flags configure with "
                        "-DVELNOR_NEUTRAL_FLAGS=ON.")
  endif()
  message(WARNING "Flags: ${problem}. VELNOR_NEUTRAL_FLAGS is on: every entry of zBayraklar "
                  "gets the neutral picture for this build; the next build tries again.")
endif()

# --- the pictures ----------------------------------------------------------------
set(index 0)
set(names "")
set(neutral_codes "")
foreach(code IN LISTS codes)
  string(LENGTH "000${index}" len)
  math(EXPR from "${len} - 3")
  string(SUBSTRING "000${index}" ${from} 3 number)
  set(name "${number}.png")
  list(APPEND names "${name}")
  set(out "${OUT_DIR}/${name}")

  # The table says UK where the package (ISO 3166) says gb.
  string(TOLOWER "${code}" file_code)
  if(file_code STREQUAL "uk")
    set(file_code "gb")
  endif()
  set(done FALSE)
  if(problem STREQUAL "" AND NOT code STREQUAL "" AND EXISTS "${svg_dir}/${file_code}.svg")
    execute_process(COMMAND "${RSVG}" -w 96 -h 72 -f png -o "${out}" "${svg_dir}/${file_code}.svg"
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(rc EQUAL 0)
      set(done TRUE)
    else()
      message(WARNING "Flags: rsvg-convert failed on ${file_code}.svg (${err}); using the neutral picture")
    endif()
  endif()
  if(NOT done)
    file(COPY_FILE "${NEUTRAL}" "${out}")
    if(NOT code STREQUAL "" AND problem STREQUAL "")
      list(APPEND neutral_codes "${code}")
    endif()
  endif()
  math(EXPR index "${index} + 1")
endforeach()

string(REPLACE ";" "\n" manifest "${names}")
file(WRITE "${OUT_DIR}/manifest.txt" "${manifest}\n")
file(COPY_FILE "${LICENSE}" "${OUT_DIR}/LICENSE-flag-icons.txt")

# Tells the checks where the pictures came from.
if(problem STREQUAL "")
  string(REPLACE ";" " " neutral_list "${neutral_codes}")
  file(WRITE "${STATUS}" "source=${PACKAGE}\nneutral=${neutral_list}\n")
  message(STATUS "Flags: ${index} pictures from ${PACKAGE}; neutral for the empty code and: ${neutral_list}")
  file(TOUCH "${STAMP}")
else()
  # No stamp: the next build tries to fetch the real flags again.
  file(WRITE "${STATUS}" "source=neutral\nneutral=all\n")
  file(REMOVE "${STAMP}")
endif()
