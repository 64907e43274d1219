#pragma once
// Reference counts guarded by their object's own lock, for objects that
// threads share (CMaps, object streams, the block store, shared files).
// The last holder deletes the object after the lock is left, since the lock
// is usually a member of the object.
#include <mutex>

namespace tavro {

template <class Lock, class Count>
void LockedAddRef(Lock &lock, Count &count) {
    std::lock_guard<Lock> hold(lock);
    ++count;
}

// True when this was the last reference.
template <class Lock, class Count>
[[nodiscard]] bool LockedRelease(Lock &lock, Count &count) {
    std::lock_guard<Lock> hold(lock);
    return --count == 0;
}

}  // namespace tavro
