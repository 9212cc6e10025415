// STUB: the person's calls into people features that are not built yet.
//
// Each body below stands in for a later feature, named beside it, and is
// replaced (and removed from this file) when that feature lands. Meanwhile
// nobody crawls, and borrowing a balancer does nothing, so every fall is a plain ragdoll.
#include "world/World.h"

// The balancing figure (keeping and losing balance). No person ever holds one yet.
class Balancer {};
void BalancerDeleter::operator()(Balancer* balancer) const { delete balancer; }

void Person::crawl(World&, float) {}                        // undead and boss: crawling
void Person::borrowBalancer(World&, int) {}                 // balance: lending the body to a balancer
void Person::handBodyToBalancer(World&) {}                  // balance: lending the body to a balancer
bool Person::driveBorrowedBalancer(World&, float) { return false; }  // balance
void Person::pushBalancer(World&, const glm::vec3&) {}      // balance: Balancer::push
void Person::balancerForgetPart(int) {}                     // balance: Balancer::forgetPart
void Person::balancerReturnBody(World&) {}                  // balance: Balancer::returnBody
void Person::balancerApplyHit(World&, const BodyHit&) {}    // balance: Balancer::applyHit
void Person::balancerMarkRescue() {}                        // balance: Balancer::markRescue
