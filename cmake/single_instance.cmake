# One Kestrow per desktop session, through a well-known name on the session bus.
target_sources(kestrow_platform PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/instance/single_instance.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/instance/single_instance.h
)

if(KESTROW_BUILD_TESTS)
  # Each case runs its own private bus (dbus-daemon), so no test service is needed.
  kestrow_add_tests(single_instance_tests LABEL unit SOURCES
    ${PROJECT_SOURCE_DIR}/tests/platform/instance/single_instance_test.cpp
  )
  target_compile_definitions(single_instance_tests PRIVATE
    KESTROW_TEST_BUS_CONFIG="${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf")
endif()

# The real program launched twice, on an X server and a session bus of the test's own.
if(KESTROW_BUILD_TESTS)
  add_test(NAME system.single_instance
    COMMAND ${PROJECT_SOURCE_DIR}/tests/system/instance/single_instance_test.sh $<TARGET_FILE:kestrow>
      ${PROJECT_SOURCE_DIR}/tests/support/session-bus.conf)
  set_tests_properties(system.single_instance PROPERTIES LABELS system TIMEOUT 120)
endif()
