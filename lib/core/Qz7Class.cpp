#include "lib/core/Qz7Class.h"

#include <list>

namespace qz7 {
namespace {

// The list owns the objects it holds. A node whose object has been released
// holds null until the second pass frees the nodes.
std::list<TQZCLASS*>& ReleaseList()
{
    static std::list<TQZCLASS*> list;
    return list;
}

} // namespace

TQZCLASS::~TQZCLASS()
{
    if (Flags & AutoReleaseFlag)
        UnregisterAutoRelease(this);
}

void RegisterAutoRelease(TQZCLASS* object)
{
    if (object)
        object->Flags |= AutoReleaseFlag;
    ReleaseList().push_back(object);
}

void UnregisterAutoRelease(TQZCLASS* object)
{
    if (object)
        object->Flags &= ~AutoReleaseFlag;
    auto& list = ReleaseList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == object) {
            list.erase(it);
            return;
        }
    }
}

void ReleaseAll()
{
    // A destructor run here may free other registered objects; they unlink
    // their own nodes, which leaves the iterator of the current node valid.
    auto& list = ReleaseList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        TQZCLASS* object = *it;
        if (!object)
            continue;
        object->Flags &= ~AutoReleaseFlag;
        delete object;
        *it = nullptr;
    }
    list.clear();
}

int AutoReleaseCount()
{
    return static_cast<int>(ReleaseList().size());
}

} // namespace qz7
