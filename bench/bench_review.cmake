target_link_libraries(${name} PRIVATE carrowby_review)
