# What the install and package tests check with (include()d by both).

# check(<message> <condition>...): reports <message> as an error unless the if() condition
# holds; the test goes on, so that one run shows every fault.
function(check message)
  if(NOT (${ARGN}))
    message(SEND_ERROR "${message}")
  endif()
endfunction()

# Runs a command; out, err and rc come back in <prefix>_out, _err and _rc.
function(run prefix)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${prefix}_rc "${rc}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()
