// The parsed form of a description, shared by the text reader and printer and by the code that
// turns objects into descriptions and back. Not part of the public surface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KDStream.h"

namespace kd::stream {

struct Place {
  int32_t Line = 0;
  int32_t Column = 0;
};

struct Property;

// An item of a collection value.
struct Item {
  std::vector<Property> Props;
  Place At;
};

struct Value {
  enum Kind { Integer, String, Ident, Set, Items, Graphic, Nil };
  Kind K = Nil;
  int64_t Int = 0;
  bool Hex = false;                  // printing only: write the integer in hexadecimal
  std::string Text;                  // string text, identifier, or the graphic's class name
  std::string Data;                  // graphic file data
  std::vector<std::string> Members;  // set members
  std::vector<Place> MemberPlaces;
  std::vector<Item> List;  // collection items
  Place At;
};

// Name.Sub.Sub = value
struct Property {
  std::vector<std::string> Path;
  Value V;
  Place At;
};

struct Object {
  std::string Name;
  std::string Class;
  std::vector<Property> Props;
  std::vector<Object> Children;
  Place At;
};

// Text to tree; syntax errors and a truncated description raise EKDReadError.
Object Parse(const std::string& text);
// Tree to text.
std::string Print(const Object& root);

// Object to tree: the stored properties, or with full every readable one (pictures, optional
// objects and references that are absent as nil), so that reading the tree into another object
// makes it a copy. The root's owned components become children.
Object Snapshot(TComponent& root, bool full);

// Tree to objects; see ReadComponent / ReadComponentInto.
std::unique_ptr<TComponent> Create(const Object& tree);
void Fill(const Object& tree, TComponent& root);

std::string QuoteString(const std::string& s);
// Whether s reads back as one identifier (a name of a component or a property).
bool IsIdentifier(const std::string& s);
bool SameName(const std::string& a, const std::string& b);

}  // namespace kd::stream
