# The encoding side of the voice codec: the analysis of speech (spectrum,
# pitch, voicing, level) and the choice of each frame's parameters by what the
# decoder rebuilds from them.
add_library(voice_encoding STATIC
  harmonic_analysis.cpp
  level_control.cpp
  pitch_tracker.cpp
  amplitude_quantiser.cpp
  voicing_classifier.cpp
  voice_encoder.cpp
)
target_link_libraries(voice_encoding PUBLIC voice)

if(BUILD_TESTING)
  add_executable(voice_encoding_test
    amplitude_quantiser_test.cpp
    harmonic_analysis_test.cpp
    level_control_test.cpp
    pitch_tracker_test.cpp
    voice_encoder_test.cpp
    voicing_classifier_test.cpp
  )
  target_link_libraries(voice_encoding_test PRIVATE voice_encoding gtest_helpers test_main)
  gtest_discover_tests(voice_encoding_test)

  # Counts the heap allocations of the decoder, the encoder and the synthesis
  # frame by frame, by replacing operator new: a program of its own.
  add_executable(voice_no_allocation_test no_allocation_test.cpp)
  target_link_libraries(voice_no_allocation_test PRIVATE voice_encoding voice_test_frames next_allocation gtest_helpers test_main)
  gtest_discover_tests(voice_no_allocation_test)
endif()
