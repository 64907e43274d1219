#pragma once
// The cursors of the link tools by resource id, drawn here (our own
// artwork): link on area, link selection, link on text, over a link, the
// four resize directions of the handles and the tracking cross.
#include <QCursor>
#include <optional>

namespace tavro {

// Nothing for an id that is not a link tool's.
std::optional<QCursor> LinkCursor(int resource);

}  // namespace tavro
