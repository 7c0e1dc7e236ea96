# grainmap.html for the installation and the Windows zip: the web preset's page, built here as a
# project of its own with emscripten's toolchain (the texture, reader, check and plot rooms in
# WebAssembly, web/), when emscripten is there. The page's own tests run in the web preset.
#
# Sets GRAINMAP_WEB_PAGE_FILE, the page to install, when GRAINMAP_WEB_PAGE is on.
set(GRAINMAP_EMSCRIPTEN_TOOLCHAIN
    /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "emscripten's CMake toolchain file, for grainmap.html")
# Builds for the sanitizers and the fuzzer ship nothing.
if(EXISTS "${GRAINMAP_EMSCRIPTEN_TOOLCHAIN}" AND NOT GRAINMAP_SANITIZE
   AND NOT GRAINMAP_SANITIZE_THREAD AND NOT GRAINMAP_BUILD_FUZZ)
  set(GRAINMAP_WEB_PAGE_DEFAULT ON)
else()
  set(GRAINMAP_WEB_PAGE_DEFAULT OFF)
endif()
option(GRAINMAP_WEB_PAGE "Build grainmap.html (needs emscripten) for the installation and the zip"
       ${GRAINMAP_WEB_PAGE_DEFAULT})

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
