# Sources and tests of the Material 3 widget kit.
target_sources(kestrow_platform PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/ui/material_paint.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/accessibility.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/button_base.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/labelled_button.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/filled_button.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/outlined_button.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/icon_button.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/switch.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/checkbox.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/card.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/snack_bar.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/snack_bar_host.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/app_bar.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/circular_progress_indicator.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/ui/numeric_field.cpp
)

if(KESTROW_BUILD_TESTS)
  # gtest_discover_tests needs the module's variables in this (top-level) directory scope too.
  include(GoogleTest)
  kestrow_add_tests(ui_kit_tests LABEL ui SOURCES
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/ui_kit_test_theme.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/buttons_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/toggles_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/snack_bar_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/app_bar_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/numeric_field_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/progress_indicator_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/widget_rendering_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/focus_ring_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ui/accessibility_test.cpp
  )
endif()
