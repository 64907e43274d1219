#pragma once
// What the CUPS scheduler knows of a queue beyond what the toolkit lists.
#include <string>

namespace plat {

// The jobs waiting or printing on the queue; 0 when the scheduler cannot be
// reached or has no such queue.
int QueuedJobCount(const std::string &printer);

}  // namespace plat
