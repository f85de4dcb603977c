# FreeType itself (glyphs loaded and rendered on every draw) and SDL_ttf are
# the anchors the fonts are measured against; only the benchmark links them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
find_package(Freetype REQUIRED)
find_package(SDL2 REQUIRED)
target_link_libraries(${name} PRIVATE qz7_font PkgConfig::SDL2TTF Freetype::Freetype SDL2::SDL2)
target_compile_definitions(${name} PRIVATE
    QZ7_BENCH_TTF="/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
