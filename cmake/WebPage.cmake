# The page: velnor.js, velnor.wasm and velnor.data (the assets, preloaded into /assets) in
# BUILD/page, beside index.html. The assets are a desktop build's (VELNOR_WEB_ASSETS): their
# tools run on this machine, not in a browser.
set(VELNOR_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH "Assets made by a desktop build")
if(NOT EXISTS "${VELNOR_WEB_ASSETS}/ui/manifest.txt")
  message(FATAL_ERROR "No assets in ${VELNOR_WEB_ASSETS}: build a desktop build's velnor_assets first")
endif()
set(page ${CMAKE_BINARY_DIR}/page)
add_executable(velnor_page app/web/WebMain.cpp)
target_include_directories(velnor_page PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velnor_page PRIVATE velnor_scenes velnor_web velnor_headless)
target_compile_definitions(velnor_page PRIVATE VELNOR_STORE_PAGE_URL="${VELNOR_STORE_PAGE_URL}")
set_target_properties(velnor_page PROPERTIES OUTPUT_NAME velnor SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${page})
target_link_options(velnor_page PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sDISABLE_EXCEPTION_CATCHING=0
  -sEXPORTED_RUNTIME_METHODS=ccall,FS
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js"
  "SHELL:--preload-file ${VELNOR_WEB_ASSETS}@/assets")
set_property(TARGET velnor_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/pre.js)
add_custom_command(TARGET velnor_page POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/app/web/index.html ${page}/index.html VERBATIM)
