#!/bin/sh
# Configures one build folder with the compiler named: tools/configure.sh DIR
# COMPILER [CMAKE OPTION...]. CMake keeps the compiler a folder was first
# configured with; a folder made by another compiler is configured anew.
set -e
dir=$1
cxx=$(command -v "$2") || { echo "configure.sh: $2 not found" >&2; exit 1; }
shift 2
cache=$dir/CMakeCache.txt
if [ -f "$cache" ]; then
  was=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")
  if [ -n "$was" ] && [ "$(readlink -f "$was")" = "$(readlink -f "$cxx")" ]; then
    exec cmake -S . -B "$dir" -G Ninja "$@"
  fi
  rm -rf "$cache" "$dir/CMakeFiles"
fi
exec cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "$@"
