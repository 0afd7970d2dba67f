# Delivery checks that run with the tests:
#   QELTHeaderCheck (built)        every published header compiles on its own, and the
#                                  model header leaves the translation framework out
#   QELTSymbolCheck (ctest)        the library exports its published classes only
#   QELTLayoutCheck (ctest, GCC)   bases and virtual slot order of the published
#                                  classes match tests/abi/layout.txt
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# One generated translation unit per header, each including its header twice
# (the second inclusion proves the include guard). The list is globbed, so a
# header added later is checked after the next configure.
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
# The model header must not bring in the translation framework.
set(source ${PROJECT_BINARY_DIR}/header_check/ModelWithoutFramework.cpp)
file(CONFIGURE OUTPUT ${source} CONTENT [=[#include "QELTVisualizationModel.h"
#ifdef QELT_MIVOR_H
#error "QELTVisualizationModel.h brings in the translation framework"
#endif
]=])
list(APPEND QELT_HEADER_CHECK_SOURCES ${source})
add_library(QELTHeaderCheck OBJECT ${QELT_HEADER_CHECK_SOURCES})
qelt_configure_target(QELTHeaderCheck)
target_link_libraries(QELTHeaderCheck PRIVATE QELT::VisualizationRep)

set(QELT_ABI_DIR ${PROJECT_SOURCE_DIR}/tests/abi)
add_test(NAME QELTSymbolCheck
  COMMAND Python3::Interpreter ${QELT_ABI_DIR}/check_symbols.py ${CMAKE_NM} $<TARGET_FILE:QELTVisualizationRep>
          ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/platform)

# The check must also see what it is there to catch.
add_library(QELTSymbolCheckFixture SHARED ${QELT_ABI_DIR}/SymbolCheckFixture.cpp)
qelt_configure_target(QELTSymbolCheckFixture)
set_target_properties(QELTSymbolCheckFixture PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_link_libraries(QELTSymbolCheckFixture PRIVATE QELT::VisualizationRep)
add_test(NAME QELTSymbolCheckCatchesFaults
  COMMAND Python3::Interpreter ${QELT_ABI_DIR}/check_symbols.py ${CMAKE_NM} $<TARGET_FILE:QELTSymbolCheckFixture>
          ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/platform
          --expect-faults QELTFixtureFreeFunction qeltFixtureGlobal QELTFixtureUnpublishedColor)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_test(NAME QELTLayoutCheck
    COMMAND Python3::Interpreter ${QELT_ABI_DIR}/check_layout.py --compiler ${CMAKE_CXX_COMPILER}
            --include ${PROJECT_SOURCE_DIR}/include --platform ${PROJECT_SOURCE_DIR}/platform
            --table ${QELT_ABI_DIR}/layout.txt --keep ${PROJECT_BINARY_DIR}/umbrella.class)
else()
  message(STATUS "The layout check needs GCC's class dump: QELTLayoutCheck runs in GCC builds only")
endif()
