# What Open CASCADE 7.6 drops from AP242 files (tessellated presentation and
# geometry, tolerance and dimension values, cameras), read from the file's own
# text. A static library inside the STEP reader; it needs no Open CASCADE.
add_library(QELTStepPresentation STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepPart21.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepPresentation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepPresentationModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QELTStepTessellation.cpp)
qelt_configure_target(QELTStepPresentation)
set_target_properties(QELTStepPresentation PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(QELTStepPresentation PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_LIST_DIR}>)
target_link_libraries(QELTStepPresentation PUBLIC QELT::VisualizationRep QELT::IoCommon)

if(QELT_BUILD_TESTS AND COMMAND qelt_add_test_binary)
  # GoogleTest's imported targets are local to the directory that finds them.
  find_package(GTest REQUIRED)
  qelt_add_test_binary(QELTStepPresentationTests
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepPart21Test.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepPresentationTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepTessellationTest.cpp)
  target_link_libraries(QELTStepPresentationTests PRIVATE QELTStepPresentation)
  # The sample files live beside the repository (../shared), as in CI.
  target_compile_definitions(QELTStepPresentationTests PRIVATE
    QELT_STEP_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/../shared/data/nist")
endif()

if(QELT_BUILD_FUZZERS)
  add_executable(fuzz_StepPresentationFuzz ${PROJECT_SOURCE_DIR}/tests/io/step/StepPresentationFuzz.cpp)
  qelt_configure_target(fuzz_StepPresentationFuzz)
  target_compile_options(fuzz_StepPresentationFuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_StepPresentationFuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(fuzz_StepPresentationFuzz PRIVATE QELTStepPresentation)
endif()
