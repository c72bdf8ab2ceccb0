// Obj: reference counting of Tcl_Obj, and reading values back out of one.
#include "tk/tk.h"

#include <climits>
#include <string>

#include "tk/state.h"
#include "tk/tcl_text.h"

namespace quorvel::tk {
namespace {

Tcl_Obj* new_tcl_string(std::string_view tcl_text) {
  // Tcl 8.6 lengths are int; a longer text cannot be one Tcl word.
  if (tcl_text.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Error("text too long for Tcl");
  }
  return Tcl_NewStringObj(tcl_text.data(), static_cast<int>(tcl_text.size()));
}

// When the kept prefix is the whole text, its bytes are already in Tcl's form: "abc" keeps 3 of 3
// and goes straight in, while "a\0b" keeps 1 of 3 and is converted first.
Tcl_Obj* new_string(std::string_view text) {
  // Most words need no conversion; they go to Tcl without a copy of ours.
  if (to_tcl_text_kept(text) == text.size()) return new_tcl_string(text);
  return new_tcl_string(to_tcl_text(text));
}

// Tcl's constructors return objects with a count of zero. Taking the reference here gives every
// constructor exactly one to release in the destructor.
Tcl_Obj* counted(Tcl_Obj* obj) {
  Tcl_IncrRefCount(obj);
  return obj;
}

}  // namespace

Obj::Obj() : obj_(counted(Tcl_NewObj())) {}
Obj::Obj(std::string_view text) : obj_(counted(new_string(text))) {}
// A null pointer becomes the empty string, since a string_view cannot be built from null.
Obj::Obj(const char* text) : Obj(std::string_view(text != nullptr ? text : "")) {}
Obj::Obj(const std::string& text) : Obj(std::string_view(text)) {}
Obj::Obj(int value) : obj_(counted(Tcl_NewIntObj(value))) {}
Obj::Obj(long long value) : obj_(counted(Tcl_NewWideIntObj(static_cast<Tcl_WideInt>(value)))) {}
Obj::Obj(double value) : obj_(counted(Tcl_NewDoubleObj(value))) {}
Obj::Obj(Adopt, Tcl_Obj* obj) : obj_(counted(obj)) {}

Obj::Obj(const Obj& other) : obj_(other.obj_) {
  if (obj_ != nullptr) {
    Tcl_IncrRefCount(obj_);
  }
}

// The reference moves over without touching the count, leaving `other` null. Every reader below
// must therefore accept a null obj_, and treats it as the empty string.
Obj::Obj(Obj&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }

// `other` is already a counted copy or a moved value, so after the swap its destructor releases
// our old reference. Self-assignment is harmless for the same reason.
Obj& Obj::operator=(Obj other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}

Obj::~Obj() {
  if (obj_ != nullptr) {
    Tcl_DecrRefCount(obj_);
  }
}

Obj Obj::adopt(Tcl_Obj* obj) { return Obj(Adopt{}, obj); }

Obj Obj::list(std::initializer_list<Obj> items) {
  return list(std::vector<Obj>(items));
}

Obj Obj::list(const std::vector<Obj>& items) {
  if (items.size() > static_cast<std::size_t>(INT_MAX)) {
    throw Error("list too long for Tcl");
  }
  std::vector<Tcl_Obj*> objv;
  objv.reserve(items.size());
  for (const Obj& item : items) {
    // A moved-from item still takes its place, as a fresh empty object that the list's reference
    // alone keeps alive.
    objv.push_back(item.obj_ != nullptr ? item.obj_ : Tcl_NewObj());
  }
  // The new list takes its own reference to every element.
  return adopt(Tcl_NewListObj(static_cast<int>(objv.size()), objv.data()));
}

std::string Obj::str() const {
  if (obj_ == nullptr) {
    return {};
  }
  int length = 0;
  const char* text = Tcl_GetStringFromObj(obj_, &length);
  return from_tcl_text({text, static_cast<std::size_t>(length)});
}

std::vector<Obj> Obj::elements() const {
  // The local copy holds its own reference while Tcl converts the object in place. A null one
  // reads as the empty list, giving no elements.
  Obj self = obj_ != nullptr ? *this : Obj();
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, self.obj_, &count, &items) != TCL_OK) {
    throw Error("not a Tcl list: " + self.str());
  }
  // Copy the pointers out before anything can shimmer the list away.
  std::vector<Obj> result;
  result.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Each element gets its own reference, so the result outlives the list.
    result.push_back(adopt(items[i]));
  }
  return result;
}

long long Obj::to_int() const {
  // An empty or moved-from Obj throws here, because "" is no integer; so does "1.5", while "0x10"
  // gives 16.
  Obj self = obj_ != nullptr ? *this : Obj();
  Tcl_WideInt value = 0;
  if (Tcl_GetWideIntFromObj(nullptr, self.obj_, &value) != TCL_OK) {
    throw Error("expected integer but got \"" + self.str() + "\"");
  }
  return static_cast<long long>(value);
}

double Obj::to_double() const {
  Obj self = obj_ != nullptr ? *this : Obj();
  double value = 0;
  // Integer text is accepted too: "3" gives 3.0.
  if (Tcl_GetDoubleFromObj(nullptr, self.obj_, &value) != TCL_OK) {
    throw Error("expected floating-point number but got \"" + self.str() + "\"");
  }
  return value;
}

bool Obj::to_bool() const {
  Obj self = obj_ != nullptr ? *this : Obj();
  int value = 0;
  if (Tcl_GetBooleanFromObj(nullptr, self.obj_, &value) != TCL_OK) {
    throw Error("expected boolean value but got \"" + self.str() + "\"");
  }
  return value != 0;
}

}  // namespace quorvel::tk
