# Makes grainmap.html, one self-contained file: the page's markup with its style, its script and
# its worker (the WebAssembly module, a single file with the code inside, then worker.js) put in
# where the template marks them. Nothing is loaded from elsewhere, so the page works from disk.
#
# cmake -DTEMPLATE=... -DSTYLE=... -DSCRIPT=... -DWORKER=... -DMODULE=... -DVERSION=...
#       -DOUTPUT=... -P assemble_page.cmake

foreach(input TEMPLATE STYLE SCRIPT WORKER MODULE)
  file(READ "${${input}}" ${input}_TEXT)
endforeach()

# Script text inside <script> ends at the first "</script", and "<!--" changes how the rest
# is parsed: neither may stand in what goes in.
foreach(input SCRIPT WORKER MODULE)
  string(TOLOWER "${${input}_TEXT}" lowered)
  foreach(forbidden "</script" "<!--")
    string(FIND "${lowered}" "${forbidden}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${${input}} holds \"${forbidden}\", which would end its <script>")
    endif()
  endforeach()
endforeach()

set(page "${TEMPLATE_TEXT}")
foreach(part style script worker)
  string(FIND "${page}" "/* grainmap:${part} */" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no /* grainmap:${part} */ mark")
  endif()
endforeach()
string(REPLACE "/* grainmap:style */" "${STYLE_TEXT}" page "${page}")
string(REPLACE "/* grainmap:script */" "${SCRIPT_TEXT}" page "${page}")
string(REPLACE "/* grainmap:worker */" "${MODULE_TEXT}\n${WORKER_TEXT}" page "${page}")
string(REPLACE "@GRAINMAP_VERSION@" "${VERSION}" page "${page}")
file(WRITE "${OUTPUT}.tmp" "${page}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
