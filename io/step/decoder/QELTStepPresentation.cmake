# What Open CASCADE 7.6 drops from AP242 files (tessellated presentation and
# geometry, tolerance and dimension values, cameras), read from the file's own
# text. A static library inside the STEP reader; it needs no Open CASCADE.
add_library(QELTStepPresentation STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepMeasure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepPresentation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepPresentationModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepProductStructure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepSemantics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepSemanticTargets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepTessellation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepText.cpp)
qelt_configure_target(QELTStepPresentation)
set_target_properties(QELTStepPresentation PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# Its users name its headers by folder ("decoder/QELTStepFile.h"). It is given
# no Open CASCADE include directory, so that an Open CASCADE header included
# here fails to compile.
target_include_directories(QELTStepPresentation PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_LIST_DIR}/..>)
target_link_libraries(QELTStepPresentation PUBLIC QELT::VisualizationRep QELT::IoCommon)

# The decoding's cost against Open CASCADE's parse of the same file, in one run.
qelt_add_benchmark(StepPresentationBench ${PROJECT_SOURCE_DIR}/bench/io/StepPresentationBench.cpp QELTStepPresentation
  QELTOpenCascade)
