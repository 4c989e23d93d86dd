// The process-wide cursor table.
#include "platform/KDCursors.h"

#include <map>
#include <set>

namespace kd {

namespace {

// Two function-local statics hold the state: cursor images by id, and the set of standard shapes
// declared present. Each is built on first use, so registration works from static initialisers
// too. A pointer from FindCursor stays good until that id is unregistered.
std::map<TCursor, TCursorImage>& Table() {
  static std::map<TCursor, TCursorImage> table;
  return table;
}

std::set<TCursor>& StandardShapes() {
  static std::set<TCursor> shapes;
  return shapes;
}

}  // namespace

void RegisterCursor(TCursor id, TCursorImage cursor) { Table()[id] = std::move(cursor); }

const TCursorImage* FindCursor(TCursor id) {
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : &it->second;
}

void UnregisterCursor(TCursor id) { Table().erase(id); }

bool HasStandardCursor(TCursor shape) { return StandardShapes().count(shape) != 0; }

void SetHasStandardCursor(TCursor shape, bool has) {
  if (has)
    StandardShapes().insert(shape);
  else
    StandardShapes().erase(shape);
}

}  // namespace kd
