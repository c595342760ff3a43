# One place for the warning set, so every target is held to the same standard.
function(velkaro_set_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    $<$<BOOL:${VELKARO_WERROR}>:-Werror>)
endfunction()
option(VELKARO_WERROR "Treat warnings as errors" OFF)

# Test code is compiled for compiling fast, not for running fast: the code
# under test keeps its optimisation, and line tables are enough for a
# backtrace.
function(velkaro_test_target target)
  velkaro_set_warnings(${target})
  target_compile_options(${target} PRIVATE -O0 -g1)
endfunction()
