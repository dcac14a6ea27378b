// How many processors the process may run on: those of its CPU affinity (what taskset or
// a container's cpuset leaves it), at least 1.
#pragma once

int UsableProcessors();
