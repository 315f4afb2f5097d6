# Sources and tests of the settings page: its duration pickers and switches, and the whole program driven as a user would.
target_sources(kestrow_app PRIVATE
  ${PROJECT_SOURCE_DIR}/src/features/settings/presentation/widgets/duration_picker.cpp
  ${PROJECT_SOURCE_DIR}/src/features/settings/presentation/widgets/settings_toggle_switch.cpp
)

if(KESTROW_BUILD_TESTS)
  include(GoogleTest)
  kestrow_add_tests(settings_page_tests LABEL ui SOURCES
    ${PROJECT_SOURCE_DIR}/tests/features/settings/presentation/pages/settings_page_test.cpp
  )
endif()
