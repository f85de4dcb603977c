# The whole `qz7img convert` process beside libjpeg-turbo's djpeg (Debian
# libjpeg-turbo-progs), both run as programs on the same file.
find_package(JPEG REQUIRED)
find_program(QZ7_DJPEG djpeg)
if(NOT QZ7_DJPEG)
    set(QZ7_DJPEG "")
endif()
target_link_libraries(${name} PRIVATE JPEG::JPEG)
target_compile_definitions(${name} PRIVATE QZ7IMG_PROGRAM="$<TARGET_FILE:qz7img>" DJPEG_PROGRAM="${QZ7_DJPEG}")
add_dependencies(${name} qz7img)
# The JPEG encoding glue is the tests' own (tests/support).
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/JpegEncoder.cpp)
