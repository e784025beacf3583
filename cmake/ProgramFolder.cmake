# The program folder: the installation layout that the programs find their files in.
set(PELLAGO_PROGRAM_DIR "${CMAKE_BINARY_DIR}/program" CACHE PATH "Assembled program folder")
file(MAKE_DIRECTORY "${PELLAGO_PROGRAM_DIR}")

# Puts an executable target into the program folder under its own name.
function(pellago_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PELLAGO_PROGRAM_DIR}")
endfunction()
