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
endif()
