# The test double of the backend's hooks (backend_double.h), in two parts.
# Pure C++, in a folder of its own: the Windows cross build of the services' tests
# uses it too, without the harness's headers (its process.h would hide the system's).
set(double_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(kavort_backend_double STATIC ${double_dir}/backend_double.cpp)
target_include_directories(kavort_backend_double PUBLIC ${double_dir})
target_link_libraries(kavort_backend_double PUBLIC kavort_core)
add_library(kavort_backend_double_streams STATIC ${double_dir}/backend_double_streams.cpp)
target_link_libraries(kavort_backend_double_streams PUBLIC kavort_backend_double)
