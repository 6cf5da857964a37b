#!/usr/bin/env bash
# A test process whose thread faults fails its test: it ends with a non-zero
# exit code (Wine's debugger, when it runs, ends such a process with 0).
#   faulting_thread_test.sh <build folder> <faulting_thread.exe>
out=$("$1/wine-exec" "$2" 2>&1)
rc=$?
if [[ $out != *"thread started"* ]]; then
  echo "the program did not start: $out"
  exit 1
fi
if [ "$rc" -eq 0 ]; then
  echo "a process whose thread faulted ended with exit code 0"
  exit 1
fi
echo "ended with exit code $rc"
