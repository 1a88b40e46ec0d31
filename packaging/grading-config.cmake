# find_package(grading): the libraries for a check a jury builds on the
# harness. grading::harness brings grading::textio; both need C++20.
include(${CMAKE_CURRENT_LIST_DIR}/grading-targets.cmake)
