# The shipped plug-in holds none of the environment switches' names; the
# test build does (so the search itself is seen to work).
#   cmake -DSHIPPED=<dll> -DTESTING=<dll> -P no-test-switches.cmake
file(STRINGS "${SHIPPED}" shipped ENCODING UTF-16LE REGEX "ZEM_IPCCOMPAT_")
file(STRINGS "${TESTING}" testing ENCODING UTF-16LE REGEX "ZEM_IPCCOMPAT_")
if(shipped)
  message(FATAL_ERROR "test switches in the shipped ${SHIPPED}: ${shipped}")
endif()
if(NOT testing)
  message(FATAL_ERROR "no switch names found in the test build ${TESTING}")
endif()
