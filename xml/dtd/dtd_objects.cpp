/*
 * Implements the base of model objects and its two containers, neither of which frees what it
 * holds. Each object draws its key from its owner model when it is built. TDtdObjectList is a
 * vector with index-checked access. TDtdNamedObjectMap keeps a vector for order and a hash index
 * keyed by views of each object's own name, and every change updates both together.
 */
#include "xml/dtd/dtd_objects.h"

#include <algorithm>

#include "dom/dom_exceptions.h"
#include "runtime/exceptions.h"
#include "xml/dtd/dtd_model.h"

namespace velmora {

TDtdObject::TDtdObject(TDtdModel* ownerModel, WideString name, TDtdObjectType objectType)
    : FName(std::move(name)), FObjectType(objectType), FOwnerModel(ownerModel) {
  // The check comes before NextKey, so a missing model raises instead of being dereferenced.
  if (!ownerModel) {
    throw EAccessViolation("Owner DTD subset model not specified.");
  }
  FKey = ownerModel->NextKey();
}

TDtdObject* TDtdObjectList::Add(TDtdObject* object) {
  FItems.push_back(object);
  return object;
}

void TDtdObjectList::Delete(int index) {
  // An index outside 0..Count-1, including the -1 IndexOf gives for an absent object, does
  // nothing, so Remove of an object not in the list changes nothing.
  if (index >= 0 && index < Count()) {
    FItems.erase(FItems.begin() + index);
  }
}

int TDtdObjectList::IndexOf(const TDtdObject* object) const {
  const auto found = std::find(FItems.begin(), FItems.end(), object);
  return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

void TDtdObjectList::Insert(TDtdObject* object, TDtdObject* before) {
  // A before that is not in the list gives -1 and appends, as none does.
  const int at = before ? IndexOf(before) : -1;
  FItems.insert(at < 0 ? FItems.end() : FItems.begin() + at, object);
}

TDtdObject* TDtdObjectList::Remove(TDtdObject* object) {
  Delete(IndexOf(object));
  return object;
}

TDtdObject* TDtdObjectList::Item(int index) const {
  return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)] : nullptr;
}

TDtdObject* TDtdNamedObjectMap::RemoveNamed(std::u16string_view name) {
  const auto found = FIndex.find(name);
  if (found == FIndex.end()) {
    throw ENot_Found_Err(dom_messages::kNotFound);
  }
  TDtdObject* object = found->second;
  FIndex.erase(found);
  // Add keeps the vector and the index in step, so an object found by name is also in FItems.
  FItems.erase(std::find(FItems.begin(), FItems.end(), object));
  return object;
}

TDtdObject* TDtdNamedObjectMap::Add(TDtdObject* object) {
  TDtdObject* previous = Find(object->GetName());
  // The older object must go first: emplace leaves an existing key untouched. Adding a second "a"
  // returns the first and leaves one "a", now last in order.
  if (previous) {
    RemoveNamed(object->GetName());
  }
  FItems.push_back(object);
  // The key views the object's own name, so the object must stay alive while it is in the map.
  FIndex.emplace(object->GetName(), object);
  return previous;
}

void TDtdNamedObjectMap::Clear() {
  FItems.clear();
  FIndex.clear();
}

TDtdObject* TDtdNamedObjectMap::Find(std::u16string_view name) const {
  const auto found = FIndex.find(name);
  return found == FIndex.end() ? nullptr : found->second;
}

TDtdObject* TDtdNamedObjectMap::Item(int index) const {
  return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)] : nullptr;
}

} // namespace velmora
