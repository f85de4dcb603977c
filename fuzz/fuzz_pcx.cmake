# The pcx reader decodes into images of the image library.
target_link_libraries(${name} PRIVATE qz7_image)
