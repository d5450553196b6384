#include "platform/ui/execute_events.h"

#include <memory>

namespace pf::ExecuteEvents::detail {
namespace {

struct Pool {
    // unique_ptr keeps each list at a fixed address while the pool grows.
    std::vector<std::unique_ptr<std::vector<Component*>>> lists;
    size_t depth = 0;
};
Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

std::vector<Component*>& Acquire() {
    Pool& p = ThePool();
    if (p.depth == p.lists.size()) p.lists.push_back(std::make_unique<std::vector<Component*>>());
    std::vector<Component*>& v = *p.lists[p.depth++];
    v.clear();
    return v;
}

void Release() {
    Pool& p = ThePool();
    if (p.depth > 0) --p.depth;
}

}  // namespace pf::ExecuteEvents::detail
