#pragma once
// Which thread is the user-interface thread: the one that started the
// process, unless the application names another before any window exists.

namespace plat {

// Makes the calling thread the user-interface thread.
void MarkUiThread();
// True on the user-interface thread.
bool IsUiThread();

}  // namespace plat
