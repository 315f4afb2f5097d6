# Sources and tests of the audio services: the asset player on Qt Multimedia (GStreamer), the
# transition bell as a compiled-in asset, and the service that rings it.
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)

target_sources(kestrow_platform PRIVATE
  ${PROJECT_SOURCE_DIR}/src/platform/audio/qt_audio_player.cpp
)
target_link_libraries(kestrow_platform PUBLIC Qt6::Multimedia)

target_sources(kestrow_app PRIVATE
  ${PROJECT_SOURCE_DIR}/src/core/services/audio_service.cpp
)

# The application's assets, reachable as ":/assets/...". On a static library Qt builds them into an
# object library that every executable linking kestrow_app links too, so they are registered at
# start-up without any explicit initialisation.
qt_add_resources(kestrow_app kestrow_assets
  PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}
  FILES ${PROJECT_SOURCE_DIR}/assets/audio/vantrel-creepy-halloween-bells-loop-408748.mp3
)

if(KESTROW_BUILD_TESTS)
  kestrow_add_tests(audio_service_tests LABEL unit SOURCES
    ${PROJECT_SOURCE_DIR}/tests/core/services/audio_service_test.cpp
  )

  # The real player and service against a PulseAudio null sink
  # (tests/system/services/30-pulseaudio.sh), and against no audio server at all. The tests that
  # play share the one sink, so they never run side by side.
  set(_audio_system_dir ${PROJECT_SOURCE_DIR}/tests/system/audio)

  add_executable(audio_system_tests
    ${_audio_system_dir}/audio_system_test.cpp
    ${_audio_system_dir}/sink_recorder.cpp
    ${_audio_system_dir}/system_main.cpp
  )
  target_link_libraries(audio_system_tests PRIVATE kestrow_test_support)
  # An asset no decoder can read, reachable as ":/assets/test/not_audio.mp3".
  qt_add_resources(audio_system_tests audio_test_assets
    PREFIX "/assets/test"
    BASE ${_audio_system_dir}/assets
    FILES ${_audio_system_dir}/assets/not_audio.mp3
  )
  gtest_discover_tests(audio_system_tests
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "system."
    PROPERTIES LABELS system TIMEOUT 120 RESOURCE_LOCK kestrow_test_pulse_sink
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")

  add_executable(audio_no_server_tests
    ${_audio_system_dir}/no_audio_server_test.cpp
    ${_audio_system_dir}/system_main.cpp
  )
  target_link_libraries(audio_no_server_tests PRIVATE kestrow_test_support)
  gtest_discover_tests(audio_no_server_tests
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "system."
    PROPERTIES LABELS system TIMEOUT 60
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
endif()
