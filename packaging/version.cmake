# Writes OUT: the version and the commit the build is made from, rewritten
# only when it changes. Run at every build (cmake -P), since the commit
# moves without a new configure.
execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE commit RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT rc EQUAL 0 OR commit STREQUAL "")
  # No checkout, no git, or one git will not read (owned by another user).
  set(text "${VERSION} (commit unknown: git could not read the sources' checkout)")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes ERROR_QUIET)
  if(changes STREQUAL "")
    set(text "${VERSION} (commit ${commit})")
  else()
    set(text "${VERSION} (commit ${commit}, with uncommitted changes)")
  endif()
endif()
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL "${text}\n")
  file(WRITE "${OUT}" "${text}\n")
endif()
