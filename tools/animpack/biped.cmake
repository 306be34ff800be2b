# "anim/mega.pak" from every data/anim/*.sbp, packed by `animpack biped` into the build folder
# and copied into data/. Included by this folder's CMakeLists.txt.
file(GLOB _biped_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/anim/*.sbp)
list(SORT _biped_sources)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/data/anim/mega.pak
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/data/anim
  COMMAND animpack biped ${CMAKE_CURRENT_BINARY_DIR}/data/anim/mega.pak ${_biped_sources}
  DEPENDS animpack ${_biped_sources}
  COMMENT "Packing the biped animations into anim/mega.pak")
zel_demo_data(demo_biped_pack ${CMAKE_CURRENT_BINARY_DIR}/data anim/mega.pak)
if(TARGET zel)
  add_dependencies(zel demo_biped_pack)
endif()
