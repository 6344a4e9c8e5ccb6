# cmake -DFIRST=<vestrel> -DSECOND=<vestrel> [-DSECOND_EMULATOR=<runner>] -DSCRIPT=<input script>
#       -DOUT=<folder> -DARGS=<options> -P CompareTraces.cmake
# Plays the scripted batch session with both executables, each on a fresh data
# folder, and fails when their per-frame traces differ, naming the first lines
# that do.
foreach(side FIRST SECOND)
  set(dir ${OUT}/${side})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  separate_arguments(runner UNIX_COMMAND "${${side}_EMULATOR}")
  separate_arguments(options UNIX_COMMAND "${ARGS}")
  execute_process(
    COMMAND ${runner} ${${side}} --batch ${options} --input ${SCRIPT} --data ${dir}/data --trace ${dir}/trace.txt
    RESULT_VARIABLE rc OUTPUT_FILE ${dir}/log.txt ERROR_FILE ${dir}/log.txt)
  if(NOT rc EQUAL 0)
    file(READ ${dir}/log.txt log)
    string(LENGTH "${log}" length)
    if(length GREATER 4000)
      math(EXPR from "${length} - 4000")
      string(SUBSTRING "${log}" ${from} -1 log)
    endif()
    message(FATAL_ERROR "${${side}} exited with ${rc}:\n${log}")
  endif()
  file(STRINGS ${dir}/trace.txt ${side}_lines)
  list(LENGTH ${side}_lines ${side}_count)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/FIRST/trace.txt ${OUT}/SECOND/trace.txt
  RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  execute_process(COMMAND diff ${OUT}/FIRST/trace.txt ${OUT}/SECOND/trace.txt OUTPUT_VARIABLE differences)
  string(SUBSTRING "${differences}" 0 6000 differences)
  message("The first differences (< ${FIRST}, > ${SECOND}):\n${differences}")
  message(FATAL_ERROR "The traces of ${FIRST_count} and ${SECOND_count} frames differ (both in ${OUT})")
endif()
message("The ${FIRST_count} frames of the two traces match")
