# The Windows package: `cpack` in the Windows build makes grainmap-<version>-win64.zip, a
# folder holding grainmap.exe, grainmap-plot.exe, grainmap-check.exe, grainmap-table.exe, the web page
# grainmap.html, the README and the licence. The programs are linked statically and need
# nothing else.
set(GRAINMAP_ZIP_COMPONENT windows_zip)

foreach(program grainmap grainmap-plot grainmap-check grainmap-table)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION . COMPONENT ${GRAINMAP_ZIP_COMPONENT})
  else()
    message(STATUS "${program} is not built for Windows yet: the zip is made without it")
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION . COMPONENT ${GRAINMAP_ZIP_COMPONENT})
# The web page beside the programs, to open with a double-click (web_page.cmake).
if(GRAINMAP_WEB_PAGE)
  install(FILES ${GRAINMAP_WEB_PAGE_FILE} DESTINATION . COMPONENT ${GRAINMAP_ZIP_COMPONENT})
else()
  message(STATUS "emscripten is not there: the zip is made without grainmap.html")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
# Only the zip's own files, whatever else the build installs.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};${GRAINMAP_ZIP_COMPONENT};/")
include(CPack)
