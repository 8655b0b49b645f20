# A compiler cache, when ccache is installed (scripts/deps.sh installs it
# with the tests and the package): the build trees of one checkout (run.sh,
# the package, the screenshots, the benchmark) and copies of it elsewhere
# reuse what was compiled once. Paths under the checkout are given to ccache
# relative to it, so a copy at another path finds the same entries.
# -DTARNWICK_CCACHE=OFF compiles without it.
option(TARNWICK_CCACHE "Compile through ccache when it is installed" ON)
find_program(TARNWICK_CCACHE_PROGRAM ccache)
if(TARNWICK_CCACHE AND TARNWICK_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${TARNWICK_CCACHE_PROGRAM})
endif()
