target_link_libraries(${name} PRIVATE carrowby_flow)
