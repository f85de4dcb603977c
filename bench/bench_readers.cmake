# The image readers, measured beside libjpeg-turbo and giflib (linked by the
# benchmark only).
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(${name} PRIVATE qz7_image JPEG::JPEG GIF::GIF)
# The giflib glue is the tests' own (tests/support), built into the benchmark too.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/Giflib.cpp)
# The JPEG encoding glue is the tests' own (tests/support).
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/JpegEncoder.cpp)
