# zlib is the anchor the compressor is measured against; only the benchmark links it.
find_package(ZLIB REQUIRED)
target_link_libraries(${name} PRIVATE qz7_data ZLIB::ZLIB)
# The project's own sources and a program every build machine has are two of the data sets.
target_compile_definitions(${name} PRIVATE QZ7_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                           QZ7_BINARY_SAMPLE="${CMAKE_COMMAND}")
