# End-to-end checks of the executable's start-up, shut-down and crash log.
find_package(X11 REQUIRED)
add_executable(ts_close_window ${CMAKE_SOURCE_DIR}/tests/tools/close_window.c)
target_link_libraries(ts_close_window PRIVATE X11::X11)
foreach(case start_close no_display crash audiotest exportguns exportguns_unwritable)
  add_test(NAME shell_e2e.${case}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/app/shell_e2e.sh ${case} $<TARGET_FILE:tessaranth> $<TARGET_FILE:ts_close_window>)
  set_tests_properties(shell_e2e.${case} PROPERTIES TIMEOUT 180 LABELS "e2e")
endforeach()
