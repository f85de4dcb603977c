# zlib is the anchor the compressor is measured against; only the benchmark links it.
find_package(ZLIB REQUIRED)
target_link_libraries(${name} PRIVATE qz7_data ZLIB::ZLIB)
