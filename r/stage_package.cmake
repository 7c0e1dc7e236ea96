# cmake -DMANIFEST=<file> -P stage_package.cmake
#
# Makes the R package's source tarball. The manifest (written by r/CMakeLists.txt) sets
# PACKAGE_SOURCE (r/), PROJECT_SOURCE (the project's root), STAGE (an empty place to make the
# package in), VERSION, CXX_FILES (grainmap's C++, relative to the root: copied in beside the
# package's own src/ under the same paths), UNIX_SOURCES and WINDOWS_SOURCES (the .cpp files
# each host compiles, relative to the root), R and RSCRIPT.
include(${MANIFEST})

set(package ${STAGE}/grainmap)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${PACKAGE_SOURCE}/ DESTINATION ${package}
     PATTERN CMakeLists.txt EXCLUDE PATTERN stage_package.cmake EXCLUDE
     PATTERN test_package.sh EXCLUDE PATTERN check_package.sh EXCLUDE
     PATTERN windows_sources.sh EXCLUDE)
foreach(file IN LISTS CXX_FILES)
  get_filename_component(directory ${file} DIRECTORY)
  file(COPY ${PROJECT_SOURCE}/${file} DESTINATION ${package}/src/${directory})
endforeach()

# The version is the project's.
file(READ ${package}/DESCRIPTION description)
string(REGEX REPLACE "\nVersion: [^\n]*" "\nVersion: ${VERSION}" description "${description}")
file(WRITE ${package}/DESCRIPTION "${description}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed:\n${output}")
  endif()
endfunction()

# The help pages and NAMESPACE from the roxygen comments, then Rcpp's glue
# (src/RcppExports.cpp, R/RcppExports.R), which registers the functions NAMESPACE loads.
run(${RSCRIPT}
    -e "roxygen2::roxygenise('grainmap', roclets = c('rd', 'namespace'), load_code = 'source')"
    -e "Rcpp::compileAttributes('grainmap')")

# The objects each host's make builds: the package's own files and grainmap's.
file(GLOB own_sources RELATIVE ${package}/src ${package}/src/*.cpp)
foreach(host UNIX WINDOWS)
  set(objects ${own_sources})
  list(APPEND objects ${${host}_SOURCES})
  list(TRANSFORM objects REPLACE "\\.cpp$" ".o")
  list(SORT objects)
  list(JOIN objects " \\\n  " ${host}_OBJECTS)
endforeach()
foreach(makevars Makevars.in:UNIX Makevars.win.in:WINDOWS)
  string(REPLACE ":" ";" makevars "${makevars}")
  list(GET makevars 0 file)
  list(GET makevars 1 host)
  file(READ ${package}/src/${file} text)
  string(REPLACE "@GRAINMAP_OBJECTS@" "${${host}_OBJECTS}" text "${text}")
  file(WRITE ${package}/src/${file} "${text}")
endforeach()

run(${R} CMD build --no-manual grainmap)
