#include "view/ViewToolRegistry.h"

#include <map>
#include <mutex>

#include "view/CToolBase.h"

namespace tavro {

namespace {

std::mutex gToolLock;

std::map<int, ViewToolMaker> &Tools() {
    static std::map<int, ViewToolMaker> tools;
    return tools;
}

}  // namespace

void RegisterViewTool(int id, ViewToolMaker maker) {
    std::lock_guard<std::mutex> hold(gToolLock);
    if (maker)
        Tools()[id] = std::move(maker);
    else
        Tools().erase(id);
}

const ViewToolMaker *FindViewTool(int id) {
    std::lock_guard<std::mutex> hold(gToolLock);
    auto it = Tools().find(id);
    return it == Tools().end() ? nullptr : &it->second;
}

}  // namespace tavro
