cmake_policy(VERSION 3.22)
# Bad command lines and touch scripts stop the program with status 2 and a message naming the problem.
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/bad.txt "0.5 down 10 20\n# fine so far\n1 swipe 1 2\n")

function(expect_refusal expected)
  execute_process(COMMAND ${PROGRAM} --headless --quit-at 0.1 ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "${ARGN}: status ${status}, expected 2\n${err}")
  endif()
  string(FIND "${err}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${ARGN}: message lacks '${expected}':\n${err}")
  endif()
endfunction()

expect_refusal("line 3: unknown event 'swipe'" --touch-script ${WORK}/bad.txt)
expect_refusal("cannot read the touch script" --touch-script ${WORK}/missing.txt)
expect_refusal("--size wants WxH" --size 12)
expect_refusal("unknown option '--fast'" --fast)
