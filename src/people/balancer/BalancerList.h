// The World's list of stand-alone balancing figures.
#pragma once

#include <vector>

#include "people/Person.h"

// The stand-alone balancing figures (people/balancer/world_balancers.cpp). The
// list owns them and steps them every physics sub-step in spawn order; a figure
// none of whose parts is left is dropped. `serial` counts the spawns (the
// figure's generator seed); its collision group comes from the people's serial.
struct BalancerList {
    std::vector<BalancerPtr> list;
    int serial = 0;
};
