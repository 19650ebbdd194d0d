/*
 * Holds a DTD's declarations in four name-keyed maps: attribute lists by element type, elements,
 * entities and notations. The maps own what they hold, and Clear, removal or destruction frees it.
 * AddElementDecl, AddEntityDecl and AddNotationDecl return false when the name is taken and hand
 * back the existing declaration. Successful adds and removals call Changed, as Clear does. Reset
 * empties the model and declares the five predefined entities, which only Reset may add and which
 * RemoveEntityDecl refuses to remove.
 */
#include "xml/dtd_model.h"

#include "dom/dom_exceptions.h"

namespace velmora {

TDtdModel::TDtdModel() {
  // Reset adds the predefined entities, so a new model already holds them.
  Reset();
}

TDtdModel::~TDtdModel() {
  // Clear frees every declaration the maps still own.
  Clear();
}

void TDtdModel::FreeAll(TDtdNamedObjectMap& map) {
  // Each held object is deleted first, then the map is cleared, so no freed pointer stays in it.
  for (int i = map.Count() - 1; i >= 0; --i) {
    delete map.Item(i);
  }
  map.Clear();
}

void TDtdModel::Clear() {
  FreeAll(FAttListDecls);
  FreeAll(FElementDecls);
  FreeAll(FEntityDecls);
  FreeAll(FNotationDecls);
  Changed();
}

void TDtdModel::Reset() {
  Clear();
  // AddEntityDecl throws ENot_Supported_Err for orPredefined unless this flag is set, so it is set
  // only around the loop below.
  FDeclaringPredefined = true;
  struct TPredefined {
    const char16_t* Name;
    const char16_t* Value;
  };
  static constexpr TPredefined kPredefined[] = {
      {u"lt", u"&#60;"}, {u"gt", u">"}, {u"amp", u"&#38;"}, {u"apos", u"'"}, {u"quot", u"\""}};
  for (const TPredefined& entity : kPredefined) {
    TDtdEntityDecl* decl = nullptr;
    // The map was just emptied, so each call adds its entity; the returned decl is not needed
    // here.
    AddEntityDecl(entity.Name, entity.Value, decl, orPredefined, u"", u"", u"", u"");
  }
  FDeclaringPredefined = false;
  // The remaining state goes back to that of a fresh model.
  FHasIntSubsetPERefs = false;
  FValidityErrorsSeen = false;
  FPrepStatus = psUnprepared;
}

TDtdAttDeclCollection* TDtdModel::FindAttListDecl(std::u16string_view elementType) const {
  return static_cast<TDtdAttDeclCollection*>(FAttListDecls.Find(elementType));
}

TDtdAttributeDecl* TDtdModel::FindAttributeDecl(std::u16string_view elementType,
                                                std::u16string_view attrName) const {
  const TDtdAttDeclCollection* collection = FindAttListDecl(elementType);
  // An element type without an attribute list gives nullptr without a further lookup.
  return collection ? collection->FindAttributeDecl(attrName) : nullptr;
}

TDtdElementDecl* TDtdModel::FindElementDecl(std::u16string_view name) const {
  return static_cast<TDtdElementDecl*>(FElementDecls.Find(name));
}

TDtdEntityDecl* TDtdModel::FindEntityDecl(std::u16string_view name) const {
  return static_cast<TDtdEntityDecl*>(FEntityDecls.Find(name));
}

TDtdNotationDecl* TDtdModel::FindNotationDecl(std::u16string_view name) const {
  return static_cast<TDtdNotationDecl*>(FNotationDecls.Find(name));
}

bool TDtdModel::RemoveAttributeDecl(std::u16string_view elementType,
                                    std::u16string_view attrName) {
  TDtdAttDeclCollection* collection = FindAttListDecl(elementType);
  // False when the element type has no list or the list has no such attribute; nothing changes
  // then.
  if (!collection || !collection->RemoveAttributeDecl(attrName)) {
    return false;
  }
  // A list left empty is removed and freed, so FindAttListDecl answers nullptr for that element
  // type afterwards.
  if (collection->Count() == 0) {
    delete FAttListDecls.RemoveNamed(elementType);
  }
  Changed();
  return true;
}

bool TDtdModel::RemoveAndFree(TDtdNamedObjectMap& map, std::u16string_view name) {
  // An unknown name returns false without calling Changed.
  if (!map.Find(name)) {
    return false;
  }
  delete map.RemoveNamed(name);
  Changed();
  return true;
}

bool TDtdModel::RemoveElementDecl(std::u16string_view name) {
  return RemoveAndFree(FElementDecls, name);
}

bool TDtdModel::RemoveEntityDecl(std::u16string_view name) {
  const TDtdEntityDecl* decl = FindEntityDecl(name);
  // Predefined entities cannot be removed one by one; only Clear or Reset drops them.
  if (decl && decl->Origin() == orPredefined) {
    return false;
  }
  return RemoveAndFree(FEntityDecls, name);
}

bool TDtdModel::RemoveNotationDecl(std::u16string_view name) {
  return RemoveAndFree(FNotationDecls, name);
}

bool TDtdModel::AddAttributeDecl(std::u16string_view elementType, std::u16string_view attrName,
                                 TDtdAttributeDecl*& decl, TDtdOrigin origin,
                                 TDtdDefaultKind defaultKind, TDtdAttrType attrType,
                                 const std::vector<WideString>& enumeration,
                                 std::u16string_view defaultValue) {
  TDtdAttDeclCollection* collection = FindAttListDecl(elementType);
  if (!collection) {
    // The unique_ptr frees the new list if Add throws; the map owns it only once release runs.
    auto created = std::make_unique<TDtdAttDeclCollection>(this, WideString(elementType));
    FAttListDecls.Add(created.get());
    collection = created.release();
  }
  // Changed is called whether or not the collection accepted the attribute.
  const bool added = collection->AddAttributeDecl(attrName, defaultValue, decl, origin,
                                                  defaultKind, attrType, enumeration);
  Changed();
  return added;
}

bool TDtdModel::AddElementDecl(std::u16string_view name, TDtdContentType contentType,
                               TDtdElementDecl*& decl, TDtdOrigin origin) {
  // A taken name returns false but still leaves decl pointing at the existing declaration.
  decl = FindElementDecl(name);
  if (decl) {
    return false;
  }
  auto created = std::make_unique<TDtdElementDecl>(this, WideString(name), contentType, origin);
  FElementDecls.Add(created.get());
  decl = created.release();
  Changed();
  return true;
}

bool TDtdModel::AddEntityDecl(std::u16string_view name, std::u16string_view value,
                              TDtdEntityDecl*& decl, TDtdOrigin origin,
                              std::u16string_view baseUri, std::u16string_view notationName,
                              std::u16string_view systemId, std::u16string_view publicId) {
  // Only Reset, with FDeclaringPredefined set, may add orPredefined entities.
  if (origin == orPredefined && !FDeclaringPredefined) {
    throw ENot_Supported_Err("Setting of predefined entity declarations not supported.");
  }
  decl = FindEntityDecl(name);
  if (decl) {
    return false;
  }
  auto created = std::make_unique<TDtdEntityDecl>(this, WideString(name), value, origin,
                                                  WideString(baseUri), WideString(notationName),
                                                  WideString(systemId), WideString(publicId));
  FEntityDecls.Add(created.get());
  decl = created.release();
  Changed();
  return true;
}

bool TDtdModel::AddNotationDecl(std::u16string_view name, std::u16string_view publicId,
                                TDtdNotationDecl*& decl, TDtdOrigin origin,
                                std::u16string_view systemId) {
  // Same duplicate rule as AddElementDecl: false, with decl set to the notation already declared.
  decl = FindNotationDecl(name);
  if (decl) {
    return false;
  }
  auto created = std::make_unique<TDtdNotationDecl>(this, WideString(name), WideString(publicId),
                                                    WideString(systemId), origin);
  FNotationDecls.Add(created.get());
  decl = created.release();
  Changed();
  return true;
}

} // namespace velmora
