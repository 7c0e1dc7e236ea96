# The texture, reader and plot libraries built again as a compiler may build them by its own
# rules: fused multiply-add allowed everywhere (-mfma -ffp-contract=fast, x86-64 alone here), as
# R's flags or aarch64's default allow it. Their code must hold no fused instruction (the polygon
# test and the plot keep their products apart: common/unfused.h), and the texture tests pass on
# them. Included from tests/CMakeLists.txt, after texture_test.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" OR CMAKE_CROSSCOMPILING OR
   NOT CMAKE_OBJDUMP)
  return()
endif()

set(GRAINMAP_CONTRACTION_FLAGS -mfma -ffp-contract=fast)

# Each library's own sources, with the flags after the build's -ffp-contract=off, which they
# overrule. The class grid's constant evaluation needs Clang's larger step budget here too.
function(grainmap_contracted_library name original)
  get_target_property(sources ${original} SOURCES)
  get_target_property(directory ${original} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM sources PREPEND ${directory}/)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PRIVATE grainmap_common grainmap_warnings)
  target_compile_options(${name} PRIVATE ${GRAINMAP_CONTRACTION_FLAGS}
                         $<$<CXX_COMPILER_ID:Clang>:-fconstexpr-steps=16777216>)
endfunction()

grainmap_contracted_library(grainmap_texture_contracted grainmap_texture)
grainmap_contracted_library(grainmap_reader_contracted grainmap_reader)
add_library(grainmap_contraction_probe STATIC texture/contraction_probe.cpp)
target_link_libraries(grainmap_contraction_probe PRIVATE grainmap_common grainmap_warnings)
target_compile_options(grainmap_contraction_probe PRIVATE ${GRAINMAP_CONTRACTION_FLAGS})

add_test(NAME texture_contracted_code
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                 -DPROBE=$<TARGET_FILE:grainmap_contraction_probe>
                 "-DLIBRARIES=$<TARGET_FILE:grainmap_texture_contracted>;$<TARGET_FILE:grainmap_reader_contracted>"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/texture/no_fused_instructions.cmake)
set_tests_properties(texture_contracted_code PROPERTIES TIMEOUT ${GRAINMAP_TEST_TIMEOUT})
# The plot's positions and sizes are written to the last hundredth, the web page's picture held
# to grainmap-plot's bytes: the same look at the plot library.
grainmap_contracted_library(grainmap_plot_contracted grainmap_plot)
add_test(NAME plot_contracted_code
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                 -DPROBE=$<TARGET_FILE:grainmap_contraction_probe>
                 -DLIBRARIES=$<TARGET_FILE:grainmap_plot_contracted>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/texture/no_fused_instructions.cmake)
set_tests_properties(plot_contracted_code PROPERTIES TIMEOUT ${GRAINMAP_TEST_TIMEOUT})

# The texture tests on the contracted libraries, where this processor runs fused instructions.
include(CheckCXXSourceRuns)
check_cxx_source_runs("int main() { return __builtin_cpu_supports(\"fma\") ? 0 : 1; }"
                      GRAINMAP_PROCESSOR_HAS_FMA)
if(GRAINMAP_PROCESSOR_HAS_FMA)
  get_target_property(texture_tests texture_test SOURCES)
  add_executable(texture_contracted_test ${texture_tests})
  target_include_directories(texture_contracted_test PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(texture_contracted_test PRIVATE grainmap_texture_contracted
                        grainmap_reader_contracted grainmap_result_checks GTest::gtest_main
                        grainmap_warnings)
  add_test(NAME texture_contracted_test COMMAND texture_contracted_test)
  set_tests_properties(texture_contracted_test PROPERTIES TIMEOUT ${GRAINMAP_TEST_TIMEOUT})
endif()
