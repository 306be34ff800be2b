# Copies each built demo file over its copy in data/ when they differ (or the copy is missing).
# LIST: a file that sets ZEL_DEMO_PAIRS to "built copy built copy ...".
# In-process: a child process per file took seconds on every build.
include(${LIST})
set(_take_built TRUE)
foreach(_path IN LISTS ZEL_DEMO_PAIRS)
  if(_take_built)
    set(_built "${_path}")
    set(_take_built FALSE)
    continue()
  endif()
  set(_take_built TRUE)
  get_filename_component(_dir "${_path}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  file(COPY_FILE "${_built}" "${_path}" ONLY_IF_DIFFERENT)
endforeach()
