#pragma once
// A document reaches outside the reader (starts a program or another
// instance, opens an address or another document) at most once per gesture
// of the user: a press of a mouse button or a key the user made. The Qt
// side notes real input as it arrives; programmatic input does not count,
// and presses made to answer the question itself are spent with it.
// User-interface thread.
namespace plat {

// The user pressed a button or a key.
void NoteUserGesture();
// True once after each gesture (and once at start, when the user started the
// program with the document): the caller may make its one request.
bool TakeUserGesture();
// Forgets a gesture noted since the last take (presses that answered a
// question).
void SpendUserGesture();

}  // namespace plat
