# The browser build's libraries, under the names the desktop build finds them by: SDL2,
# SDL2_ttf, FreeType, Ogg/Vorbis, utf8proc and zlib built by scripts/web-deps.sh into
# VELNOR_WEB_DEPS; OpenAL (over Web Audio) from emcc itself; the header-only ones from the
# machine. Nothing of libcurl, OpenSSL or epoxy: the browser's fetch, our own MD5 and URL
# encoding, and WebGL2 stand in for them.
set(VELNOR_WEB_DEPS "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Prefix of the libraries built by scripts/web-deps.sh")
if(NOT EXISTS "${VELNOR_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No web libraries in ${VELNOR_WEB_DEPS}: run scripts/web-deps.sh first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${VELNOR_WEB_DEPS}")
list(PREPEND CMAKE_PREFIX_PATH "${VELNOR_WEB_DEPS}")
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# Static builds name their targets -static; the game links the plain names.
foreach(t SDL2 SDL2_ttf)
  if(NOT TARGET ${t}::${t})
    add_library(${t}::${t} INTERFACE IMPORTED)
    set_target_properties(${t}::${t} PROPERTIES INTERFACE_LINK_LIBRARIES ${t}::${t}-static)
  endif()
endforeach()

function(velnor_web_library name)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l IN LISTS A_LIBS)
    list(APPEND libs "${VELNOR_WEB_DEPS}/lib/lib${l}.a")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${A_OPTIONS}"
    INTERFACE_INCLUDE_DIRECTORIES "${VELNOR_WEB_DEPS}/include;${A_INCLUDES}")
endfunction()
velnor_web_library(glm::glm)
velnor_web_library(nlohmann_json::nlohmann_json)
velnor_web_library(FastFloat::fast_float)
velnor_web_library(PkgConfig::STB LIBS stb INCLUDES "${VELNOR_WEB_DEPS}/include/stb")
velnor_web_library(ZLIB::ZLIB LIBS z)
velnor_web_library(PkgConfig::UTF8PROC LIBS utf8proc)
set_property(TARGET PkgConfig::UTF8PROC PROPERTY INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
velnor_web_library(PkgConfig::VORBISFILE LIBS vorbisfile vorbis ogg)
velnor_web_library(OpenAL::OpenAL OPTIONS "-lopenal")
add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0
  # libc++ 13's coroutines are still std::experimental's (engine/core/Routine.h), and the
  # canvas's drawable keeps no EGL surface to remember.
  -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
