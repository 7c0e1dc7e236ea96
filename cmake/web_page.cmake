# grainmap.html for the installation and the Windows zip: the web preset's page, built here as a
# project of its own with emscripten's toolchain (the texture, reader, check and plot rooms in
# WebAssembly, web/), when emscripten is there. The page's own tests run in the web preset.
#
# Sets GRAINMAP_WEB_PAGE_FILE, the page to install, when GRAINMAP_WEB_PAGE is on.
set(GRAINMAP_EMSCRIPTEN_TOOLCHAIN
    /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "emscripten's CMake toolchain file, for grainmap.html")
# AUTO looks for emscripten at every configure, so that a build tree configured before
# emscripten was installed gains the page when it is configured again. Builds for the
# sanitizers and the fuzzer ship nothing.
unset(GRAINMAP_WEB_PAGE CACHE)  # an option of that name in older build trees: its value is stale
set(GRAINMAP_WEB_PAGE_CHOICE AUTO CACHE STRING
    "Build grainmap.html for the installation and the zip: ON, OFF or AUTO (where emscripten is)")
set_property(CACHE GRAINMAP_WEB_PAGE_CHOICE PROPERTY STRINGS AUTO ON OFF)
if(GRAINMAP_WEB_PAGE_CHOICE STREQUAL "AUTO")
  if(EXISTS "${GRAINMAP_EMSCRIPTEN_TOOLCHAIN}" AND NOT GRAINMAP_SANITIZE
     AND NOT GRAINMAP_SANITIZE_THREAD AND NOT GRAINMAP_BUILD_FUZZ)
    set(GRAINMAP_WEB_PAGE ON)
  else()
    set(GRAINMAP_WEB_PAGE OFF)
  endif()
else()
  set(GRAINMAP_WEB_PAGE ${GRAINMAP_WEB_PAGE_CHOICE})
endif()
message(STATUS "grainmap.html for the installation: ${GRAINMAP_WEB_PAGE} (GRAINMAP_WEB_PAGE_CHOICE=${GRAINMAP_WEB_PAGE_CHOICE})")

if(GRAINMAP_WEB_PAGE)
  include(ExternalProject)
  set(GRAINMAP_WEB_PAGE_DIR ${PROJECT_BINARY_DIR}/web-page)
  set(GRAINMAP_WEB_PAGE_FILE ${GRAINMAP_WEB_PAGE_DIR}/grainmap.html)
  ExternalProject_Add(grainmap_web_page
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${GRAINMAP_WEB_PAGE_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${GRAINMAP_EMSCRIPTEN_TOOLCHAIN}
               -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
               -DGRAINMAP_BUILD_TESTS=OFF -DGRAINMAP_BUILD_BENCH=OFF
               -DGRAINMAP_WARNINGS_AS_ERRORS=${GRAINMAP_WARNINGS_AS_ERRORS}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target grainmap_page
    BUILD_BYPRODUCTS ${GRAINMAP_WEB_PAGE_FILE}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()
