# Sources and tests of the notification and window services.
find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
find_package(QCoro6 0.8 REQUIRED COMPONENTS DBus)

set_target_properties(kestrow_platform PROPERTIES AUTOMOC ON)
target_sources(kestrow_platform PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/notifications/dbus_notification_server.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/notifications/dbus_notification_server.h
  ${PROJECT_SOURCE_DIR}/src/platform/notifications/freedesktop_notification_facility.cpp
)
target_link_libraries(kestrow_platform PUBLIC Qt6::DBus QCoro6::DBus)

target_sources(kestrow_app PRIVATE
  ${PROJECT_SOURCE_DIR}/src/core/services/notification_service.cpp
)

if(KESTROW_BUILD_TESTS)
  # The test helper discovers test cases through GoogleTest's script, which this scope must know.
  include(GoogleTest)
  kestrow_add_tests(notification_tests LABEL unit SOURCES
    ${PROJECT_SOURCE_DIR}/tests/core/services/notification_service_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/notifications/freedesktop_notification_facility_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/notifications/dbus_notification_server_test.cpp
  )
endif()

target_sources(kestrow_platform PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/window/qt_window_manager.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/window/main_window.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/window/main_window.h
  ${PROJECT_SOURCE_DIR}/src/platform/window/window_buttons.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/window/window_buttons.h
)
target_sources(kestrow_app PRIVATE
  ${PROJECT_SOURCE_DIR}/src/core/services/window_service.cpp
)

if(KESTROW_BUILD_TESTS)
  kestrow_add_tests(window_tests LABEL ui SOURCES
    ${PROJECT_SOURCE_DIR}/tests/core/services/window_service_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/window/qt_window_manager_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/window/main_window_test.cpp
  )
endif()

# System tests: the notification service on dunst over a private session bus. One CTest test, as
# the cases share the one dunst and its screen.
if(KESTROW_BUILD_TESTS)
  add_executable(notifications_system_tests
    ${PROJECT_SOURCE_DIR}/tests/system/notifications/notifications_system_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/system/notifications/server_signal_recorder.h
  )
  set_target_properties(notifications_system_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(notifications_system_tests PRIVATE kestrow_test_support)
  add_test(NAME system.notifications COMMAND notifications_system_tests)
  set_tests_properties(system.notifications PROPERTIES LABELS system TIMEOUT 120 RESOURCE_LOCK kestrow_test_dunst)
endif()

# System tests: the main window on Xvfb, on one screen and on the second of two monitors.
if(KESTROW_BUILD_TESTS)
  add_executable(window_probe ${PROJECT_SOURCE_DIR}/tests/system/window/window_probe.cpp)
  target_link_libraries(window_probe PRIVATE kestrow_app Qt6::Test)
  add_test(NAME system.window
    COMMAND ${PROJECT_SOURCE_DIR}/tests/system/window/window_test.sh $<TARGET_FILE:window_probe>)
  set_tests_properties(system.window PROPERTIES LABELS system TIMEOUT 300)
endif()
