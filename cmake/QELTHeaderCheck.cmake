# Compiles every published header on its own: one generated translation unit
# per header, each including its header twice (the second inclusion proves
# the include guard). The header list is globbed, so a header added later is
# checked after the next configure.
file(GLOB QELT_CHECKED_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/include/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.h)
set(QELT_HEADER_CHECK_SOURCES)
foreach(header IN LISTS QELT_CHECKED_HEADERS)
  get_filename_component(name ${header} NAME)
  get_filename_component(stem ${header} NAME_WE)
  set(source ${PROJECT_BINARY_DIR}/header_check/${stem}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}\"\n#include \"${name}\"\n" @ONLY)
  list(APPEND QELT_HEADER_CHECK_SOURCES ${source})
endforeach()
add_library(QELTHeaderCheck OBJECT ${QELT_HEADER_CHECK_SOURCES})
qelt_configure_target(QELTHeaderCheck)
target_link_libraries(QELTHeaderCheck PRIVATE QELT::VisualizationRep)
