# pixman and SDL2 are the anchors the drawing operations are measured against;
# only the benchmark links them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_package(SDL2 REQUIRED)
target_link_libraries(${name} PRIVATE qz7_image PkgConfig::PIXMAN SDL2::SDL2)
