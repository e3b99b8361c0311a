#!/bin/sh
# memorybound.sh <KiB> <command> [<argument>...]
# Runs the command with its data (every writable private mapping, the heap
# included) bounded, so that a runaway allocation fails at once instead of
# taking the machine's memory. The data, not the address space: the C
# library reserves address space for each thread it runs, so a bound on that
# would depend on the number of cores.
bound=$1
shift
ulimit -d "$bound" || exit 1
exec "$@"
