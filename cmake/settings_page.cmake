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

# The real program driven as a user would, on the test X server and session bus. It clicks and
# reads pixels on the shared screen, so nothing else may open windows there meanwhile.
if(KESTROW_BUILD_TESTS)
  add_test(NAME system.settings_round_trip
    COMMAND ${PROJECT_SOURCE_DIR}/tests/system/settings/settings_round_trip_test.sh $<TARGET_FILE:kestrow>)
  set_tests_properties(system.settings_round_trip PROPERTIES LABELS system TIMEOUT 90 RUN_SERIAL TRUE)
endif()
