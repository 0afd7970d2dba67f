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

if(QELT_BUILD_TESTS AND COMMAND qelt_add_test_binary)
  qelt_add_test_binary(QELTStepPresentationTests
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepFileTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepMeasureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepPresentationTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepProductStructureTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepSemanticsTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepSemanticFormsTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepTessellationTest.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepTextTest.cpp)
  target_link_libraries(QELTStepPresentationTests PRIVATE QELTStepPresentation)
  target_compile_definitions(QELTStepPresentationTests PRIVATE
    QELT_STEP_FUZZ_CORPUS_DIR="${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/StepPresentationFuzz")
endif()

# The reader with it, on CTC-01 and on files the tests write.
if(QELT_BUILD_TESTS AND COMMAND qelt_add_test_binary AND TARGET QELTStepReader)
  qelt_add_test_binary(QELTStepReaderAp242Tests ${PROJECT_SOURCE_DIR}/tests/io/step/StepReaderAp242Test.cpp
    ${PROJECT_SOURCE_DIR}/tests/io/step/StepSampleAnnotationsTest.cpp)
  # Open CASCADE linked directly, as the reader's own tests do: its process-wide
  # objects are then still reachable when LeakSanitizer looks at exit.
  target_link_libraries(QELTStepReaderAp242Tests PRIVATE QELTStepReader QELTOpenCascade)
  # Open CASCADE's own process-wide singletons are not ours to free.
  set_property(TEST QELTStepReaderAp242Tests APPEND PROPERTY ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/io/step/lsan.supp:print_suppressions=0")
endif()

qelt_add_fuzzer(StepPresentationFuzz ${PROJECT_SOURCE_DIR}/tests/io/step/StepPresentationFuzz.cpp QELTStepPresentation)

# The decoding's cost against Open CASCADE's parse of the same file, in one run.
qelt_add_benchmark(StepPresentationBench ${PROJECT_SOURCE_DIR}/bench/io/StepPresentationBench.cpp QELTStepPresentation
  QELTOpenCascade)
