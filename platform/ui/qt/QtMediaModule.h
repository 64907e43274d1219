#pragma once
// The program's media backend, Qt Multimedia's players, lives in a module
// of its own loaded when the first player is made: linked into the program,
// Qt Multimedia and the fifteen libraries below it (sound servers, codecs)
// would be loaded and bound at every start.
class QWidget;

namespace plat {

class MediaBackend;
class Window;

// The module's file in the program folder and the function it exports:
// a new backend whose video surface lives in parent (may be null).
constexpr char kMediaModuleFile[] = "libTavroMedia.so";
constexpr char kMediaModuleFactory[] = "TAVRO_CreateMediaBackend";
using MediaModuleFactory = MediaBackend *(*)(QWidget *parent);

// Where a player of host shows its picture: the painting widget of a
// QtWindow (a scrolled view's viewport); null for other hosts.
QWidget *MediaSurfaceParent(Window *host);

// Installs the module's backend as the backend of every player; without
// the module no player can be made.
void InstallQtMediaModule();

}  // namespace plat
