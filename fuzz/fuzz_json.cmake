target_link_libraries(${name} PRIVATE qz7_data)
