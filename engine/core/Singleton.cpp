/*
 * Keeps the process-wide list that fixes the order in which singletons die. The constructor enters
 * each object, and the first use of the list also hooks DestroyAll to process exit. The destructor
 * leaves the list alone, so DestroyAll takes an entry off before deleting it.
 */
#include "engine/core/Singleton.h"

#include <algorithm>
#include <cstdlib>
#include <list>

namespace {

std::list<SingletoneBase*>* g_registry = nullptr;

void DestroyAtExit() {
    SingletoneBase::DestroyAll();
    delete g_registry;
    // A later Registry call then builds a new list instead of using the deleted one.
    g_registry = nullptr;
}

std::list<SingletoneBase*>& Registry() {
    if (!g_registry) {
        g_registry = new std::list<SingletoneBase*>();
        std::atexit(DestroyAtExit);
    }
    return *g_registry;
}

} // namespace

SingletoneBase::SingletoneBase() { Registry().push_front(this); }

SingletoneBase::~SingletoneBase() = default;

void SingletoneBase::DestroyAll() {
    auto& list = Registry();
    // The front is read anew every pass: a destructor may create another singleton.
    while (!list.empty()) {
        SingletoneBase* front = list.front();
        // Popping after the delete could drop a singleton that the destructor had just pushed to
        // the front.
        list.pop_front();
        delete front;
    }
}

void SingletoneBase::MoveBefore(SingletoneBase* anchor, SingletoneBase* moved) {
    auto& list = Registry();
    if (anchor == moved || list.empty())
        return;
    auto movedIt = std::find(list.begin(), list.end(), moved);
    auto anchorIt = std::find(list.begin(), list.end(), anchor);
    if (movedIt == list.end() || anchorIt == list.end())
        return;
    // Erasing from a std::list leaves anchorIt valid.
    list.erase(movedIt);
    list.insert(anchorIt, moved);
}

void SingletoneBase::DestroyBefore(SingletoneBase* first, SingletoneBase* second) {
    auto& list = Registry();
    auto firstIt = std::find(list.begin(), list.end(), first);
    auto secondIt = std::find(list.begin(), list.end(), second);
    // Finding second from first onward means first already dies earlier. With A, B, C,
    // DestroyBefore(C, A) gives C, A, B.
    if (firstIt == list.end() || secondIt == list.end() || std::find(firstIt, list.end(), second) != list.end())
        return;
    MoveBefore(second, first);
}

void SingletoneBase::MoveToEnd(SingletoneBase* singleton) {
    auto& list = Registry();
    auto it = std::find(list.begin(), list.end(), singleton);
    if (it != list.end())
        list.erase(it);
    list.push_back(singleton);
}

std::vector<SingletoneBase*> SingletoneBase::Registered() {
    auto& list = Registry();
    return std::vector<SingletoneBase*>(list.begin(), list.end());
}
