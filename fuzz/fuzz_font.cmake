# The TrueType font and the images it draws into.
target_link_libraries(${name} PRIVATE qz7_font)
