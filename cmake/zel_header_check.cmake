# Every header under src/ compiles on its own: one generated source per header includes it
# first and alone, so a header that leans on what its includers happened to include before it
# (which a unity build hides) fails here. Only the parse is wanted: no optimisation, no debug
# information and no sanitizers, whatever the build's own flags.
file(GLOB_RECURSE _zel_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src/*.h)
set(_zel_header_sources)
set(_zel_std_includes)
foreach(_header ${_zel_headers})
  string(MAKE_C_IDENTIFIER "${_header}" _id)
  set(_source ${CMAKE_BINARY_DIR}/header_check/${_id}.cpp)
  # Rewritten only when its text changes, so a configure does not rebuild them all.
  file(CONFIGURE OUTPUT ${_source} CONTENT "#include \"${_header}\"\n" @ONLY)
  list(APPEND _zel_header_sources ${_source})
  # The standard library's headers (no extension) this header names.
  file(STRINGS ${PROJECT_SOURCE_DIR}/src/${_header} _includes REGEX "^#include <[a-z_]+>")
  foreach(_line ${_includes})
    string(REGEX REPLACE "^#include (<[a-z_]+>).*" "\\1" _std "${_line}")
    list(APPEND _zel_std_includes ${_std})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _zel_std_includes)
list(SORT _zel_std_includes)

add_library(zel_header_check OBJECT ${_zel_header_sources})
set_target_properties(zel_header_check PROPERTIES UNITY_BUILD OFF)
# The folders' include paths and definitions, not their code: an object library links nothing.
target_link_libraries(zel_header_check PRIVATE game)
get_directory_property(_zel_options COMPILE_OPTIONS)
list(FILTER _zel_options EXCLUDE REGEX "^-fsanitize|^-fno-sanitize|^-fno-omit-frame-pointer$|^-g")
set_property(TARGET zel_header_check PROPERTY COMPILE_OPTIONS ${_zel_options} -O0 -g0)
if(ZEL_PCH)
  # The standard headers our headers include, parsed once: most of each check's time went to
  # them. What the check is for, a header that uses our own names without including where they
  # are declared, still fails; a header that forgets one of these standard headers does not.
  target_precompile_headers(zel_header_check PRIVATE ${_zel_std_includes})
endif()
