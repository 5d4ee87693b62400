# Runs the game binary to a screenshot, then the checker on it.
#   cmake -DVELNOR=... -DCHECKER=... -DOUT=dir -DSCENE=Oyun -DFRAMES=30 "-DCHECKS=a;b" -P RunAndCheck.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
execute_process(
  COMMAND ${VELNOR} --scene ${SCENE} --screenshot ${OUT}/shot.png --frames ${FRAMES}
          --data-dir ${OUT}/data --trace ${OUT}/trace.jsonl
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velnor exited with ${rc}")
endif()
execute_process(COMMAND ${CHECKER} ${OUT}/shot.png ${CHECKS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "screenshot check failed (${OUT}/shot.png)")
endif()
