# The game on the build's resource tree, and SDL alone as the anchor.
find_package(SDL2 REQUIRED)
target_link_libraries(${name} PRIVATE carrowby_app SDL2::SDL2)
target_compile_definitions(${name} PRIVATE QZ7_RESOURCE_ROOT="${CMAKE_BINARY_DIR}/bin")
add_dependencies(${name} resource-tree)
