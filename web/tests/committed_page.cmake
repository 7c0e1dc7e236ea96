# Fails, naming the command that mends it, unless the committed page is the built one byte for
# byte.
#
# cmake -DBUILT=build/web/grainmap.html -DCOMMITTED=docs/grainmap.html -P committed_page.cmake

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${BUILT}" "${COMMITTED}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR
    "${COMMITTED} is not the page this source builds (${BUILT}). Bring it up to date with\n"
    "  cmake --build --preset web --target docs_page\n"
    "and commit it.")
endif()
message(STATUS "${COMMITTED} is the page this source builds")
