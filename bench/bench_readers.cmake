# The image readers, measured beside libjpeg-turbo and giflib (linked by the
# benchmark only).
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(${name} PRIVATE qz7_image JPEG::JPEG GIF::GIF)
