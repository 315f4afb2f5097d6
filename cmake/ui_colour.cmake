# Sources and tests of the Material 3 colour scheme.
add_library(kestrow_colour STATIC
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/cam16.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/colour_math.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/colour_role.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/colour_scheme.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/contrast.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/dynamic_colour.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/dynamic_scheme.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/hct.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/hct_solver.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/material_colours.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/tonal_palette.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/colour/viewing_conditions.cpp
)
target_include_directories(kestrow_colour PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(kestrow_colour PUBLIC kestrow_options)
target_link_libraries(kestrow_platform PUBLIC kestrow_colour)

if(KESTROW_BUILD_TESTS)
  # gtest_discover_tests needs the module's variables in this (top-level) directory scope too, not
  # only in tests/ where it was first included.
  include(GoogleTest)
  kestrow_add_tests(colour_tests LABEL unit SOURCES
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/colour/dynamic_scheme_test.cpp
  )
  target_link_libraries(colour_tests PRIVATE kestrow_colour nlohmann_json::nlohmann_json)
  set_target_properties(colour_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  # The reference colours live beside the test, so the tests need nothing outside the repository.
  target_compile_definitions(colour_tests PRIVATE
    KESTROW_COLOUR_VECTORS="${PROJECT_SOURCE_DIR}/tests/platform/ui/colour/dark-tonal-spot-vectors.json")
endif()
