# cmake --install: the programs (grainmap-map where GDAL is), their man pages, the web page grainmap.html (in
# share/grainmap/, when emscripten built it), and the texture and reader libraries with
# their headers and the CMake package grainmap (targets grainmap::texture and grainmap::reader,
# which need nothing else: no host library, no threads).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GRAINMAP_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/grainmap)

install(TARGETS grainmap grainmap-plot grainmap-check grainmap-table
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(GRAINMAP_MAN_PAGES grainmap.1 grainmap-plot.1 grainmap-check.1 grainmap-table.1)
# grainmap-map where GDAL is (map/CMakeLists.txt).
if(TARGET grainmap-map)
  install(TARGETS grainmap-map RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND GRAINMAP_MAN_PAGES grainmap-map.1)
endif()
foreach(page ${GRAINMAP_MAN_PAGES})
  configure_file(man/${page}.in ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The web page, when it is built (web_page.cmake): a file to open in a browser.
if(GRAINMAP_WEB_PAGE)
  install(FILES ${GRAINMAP_WEB_PAGE_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/grainmap)
endif()

# Headers keep their paths ("texture/classify_texture.h") under include/grainmap.
install(TARGETS grainmap_texture grainmap_reader
  EXPORT grainmapTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/grainmap)
install(EXPORT grainmapTargets NAMESPACE grainmap:: DESTINATION ${GRAINMAP_PACKAGE_DIR})

configure_package_config_file(cmake/grainmapConfig.cmake.in
  ${PROJECT_BINARY_DIR}/grainmapConfig.cmake INSTALL_DESTINATION ${GRAINMAP_PACKAGE_DIR})
# 0.x: a new minor version may change the libraries' interfaces.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/grainmapConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/grainmapConfig.cmake
              ${PROJECT_BINARY_DIR}/grainmapConfigVersion.cmake
        DESTINATION ${GRAINMAP_PACKAGE_DIR})
