# Installs the three libraries, the published headers, a CMake package and a
# pkg-config file:
#   <prefix>/include/QELTVisualizationRep/*.h          library and platform headers
#   <prefix>/<libdir>/libQELT{Base,Mivor,VisualizationRep}.so.<version>
#   <prefix>/<libdir>/cmake/QELTVisualizationRep/       find_package(QELTVisualizationRep CONFIG)
#   <prefix>/<libdir>/pkgconfig/QELTVisualizationRep.pc
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QELT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/QELTVisualizationRep)
set(QELT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QELTVisualizationRep)

install(TARGETS QELTBase QELTMivor QELTVisualizationRep
  EXPORT QELTVisualizationRepTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${QELT_INSTALL_INCLUDEDIR})

# qelt_install_io_library(<target> <header>...): installs an io room's shared
# library in the same package as the model's libraries, with its public
# headers; the library finds the model's libraries beside itself.
function(qelt_install_io_library target header)
  install(TARGETS ${target}
    EXPORT QELTVisualizationRepTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${QELT_INSTALL_INCLUDEDIR})
  install(FILES ${header} ${ARGN} DESTINATION ${QELT_INSTALL_INCLUDEDIR} COMPONENT Development)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
endfunction()

# Headers are listed when cmake runs, so a header added later is installed
# after the next configure.
file(GLOB QELT_PUBLISHED_HEADERS CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/include/*.h
  ${PROJECT_SOURCE_DIR}/platform/*.h)
# The object pool serves the libraries' own allocation; users never include it.
list(FILTER QELT_PUBLISHED_HEADERS EXCLUDE REGEX "/QELTObjectPool\\.h$")
install(FILES ${QELT_PUBLISHED_HEADERS} DESTINATION ${QELT_INSTALL_INCLUDEDIR} COMPONENT Development)

install(EXPORT QELTVisualizationRepTargets
  NAMESPACE QELT::
  DESTINATION ${QELT_INSTALL_CMAKEDIR}
  COMPONENT Development)

configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/QELTVisualizationRepConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QELTVisualizationRepConfig.cmake
  INSTALL_DESTINATION ${QELT_INSTALL_CMAKEDIR})
# Same major version is compatible: the major version is the SOVERSION.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/QELTVisualizationRepConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/QELTVisualizationRepConfig.cmake
  ${PROJECT_BINARY_DIR}/QELTVisualizationRepConfigVersion.cmake
  DESTINATION ${QELT_INSTALL_CMAKEDIR}
  COMPONENT Development)

# The pkg-config file finds its prefix from its own place (${pcfiledir}), so
# it stays right for `cmake --install --prefix <elsewhere>`.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QELT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH QELT_PC_UP "/qelt/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/qelt")
  string(REGEX REPLACE "/$" "" QELT_PC_UP "${QELT_PC_UP}")
  set(QELT_PC_PREFIX "\${pcfiledir}/${QELT_PC_UP}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(QELT_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(QELT_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/cmake/QELTVisualizationRep.pc.in
  ${PROJECT_BINARY_DIR}/QELTVisualizationRep.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/QELTVisualizationRep.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# Installed libraries find each other beside themselves.
set_target_properties(QELTBase QELTMivor QELTVisualizationRep PROPERTIES INSTALL_RPATH "$ORIGIN")
