target_link_libraries(${name} PRIVATE carrowby_analysis carrowby_flow)
