# cmake -DOBJDUMP=... -DPROBE=<probe library> -DLIBRARIES="<library>;..." -P no_fused_instructions.cmake
#
# Fails unless the probe's fused_where_allowed holds a fused multiply-add (the flags do fuse) and
# neither its kept_apart nor any function of LIBRARIES holds one.
set(fused_pattern "\tvfn?m(add|sub)[0-9]*[sp][sd]")

# The functions of `file` that hold a fused instruction, one name a line, in `out`.
function(fused_functions file out)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn -C ${file}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(function "")
  set(found "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(function "${CMAKE_MATCH_1}")
    elseif(line MATCHES "${fused_pattern}")
      list(APPEND found "${function}: ${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

fused_functions(${PROBE} probe)
if(NOT probe MATCHES "fused_where_allowed")
  message(FATAL_ERROR "The contracted build does not fuse a*b + c: the check would see nothing")
endif()
list(FILTER probe INCLUDE REGEX "kept_apart")
if(probe)
  list(JOIN probe "\n" shown)
  message(FATAL_ERROR "unfused does not keep a product apart:\n${shown}")
endif()
foreach(library IN LISTS LIBRARIES)
  fused_functions(${library} found)
  if(found)
    list(JOIN found "\n" shown)
    message(FATAL_ERROR "Fused multiply-add in ${library}:\n${shown}")
  endif()
  message(STATUS "${library}: no fused instruction")
endforeach()
