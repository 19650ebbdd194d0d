/*
 * Implements the DTD declarations. Each constructor checks its name through CheckedName in the
 * initializer list and raises an invalid-character error before the object exists. An
 * attribute-list collection deletes the declarations it holds. An element declaration owns every
 * content model it creates and frees whole model trees without recursion. Entity declarations
 * record the general entities their replacement text references, load external text through a
 * caller's loader, and check for recursive references with TDtdRecursionCheck. That check caches
 * its answers per entity for one model generation.
 */
#include "xml/dtd/dtd_declarations.h"

#include <algorithm>
#include <unordered_map>

#include "dom/dom_exceptions.h"
#include "dom/parse_errors.h"
#include "dom/uri_rules.h"
#include "dom/xml_rules.h"
#include "xml/dtd/dtd_model.h"
#include "xml/tokenizers/attr_value_tokenizer.h"

namespace velmora {

namespace {

// Takes the name by value and hands it back, so the base class receives it only after the check
// passes.
WideString CheckedName(WideString name) {
  if (!conformsToName(name)) {
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
  return name;
}

// Short enumerations are searched in place; longer ones through a hash set.
constexpr size_t kIndexedEnumeration = 8;

} // namespace

TDtdAttributeDecl::TDtdAttributeDecl(TDtdAttDeclCollection* ownerCollection, WideString name,
                                     WideString defaultValue, TDtdOrigin origin,
                                     TDtdDefaultKind defaultKind, TDtdAttrType attrType,
                                     std::vector<WideString> enumeration)
    : TDtdObject(ownerCollection ? ownerCollection->OwnerModel() : nullptr,
                 CheckedName(std::move(name)), otAttributeDecl),
      FAttrType(attrType), FDefaultValue(std::move(defaultValue)), FDefaultKind(defaultKind),
      FEnumeration(std::move(enumeration)), FOrigin(origin), FOwnerCollection(ownerCollection) {}

// An enumeration of up to kIndexedEnumeration tokens is searched in place. A longer one gets a set
// of views into FEnumeration, built on the first call and kept afterwards.
bool TDtdAttributeDecl::HasEnumToken(std::u16string_view token) const {
  if (FEnumeration.size() <= kIndexedEnumeration) {
    return std::find(FEnumeration.begin(), FEnumeration.end(), token) != FEnumeration.end();
  }
  if (!FEnumIndex) {
    FEnumIndex = std::make_unique<std::unordered_set<std::u16string_view>>(FEnumeration.begin(),
                                                                          FEnumeration.end());
  }
  return FEnumIndex->count(token) != 0;
}

TDtdAttDeclCollection::TDtdAttDeclCollection(TDtdModel* ownerModel, WideString elementType)
    : TDtdObject(ownerModel, CheckedName(std::move(elementType)), otAttListDecl),
      FDecls(ownerModel) {}

TDtdAttDeclCollection::~TDtdAttDeclCollection() {
  Clear();
}

// Declarations are deleted through Item before the map is cleared, so each index stays valid while
// deleting.
void TDtdAttDeclCollection::Clear() {
  for (int i = Count() - 1; i >= 0; --i) {
    delete Item(i);
  }
  FDecls.Clear();
}

TDtdAttributeDecl* TDtdAttDeclCollection::FindAttributeDecl(std::u16string_view name) const {
  return static_cast<TDtdAttributeDecl*>(FDecls.Find(name));
}

// A missing name returns false before RemoveNamed is called.
bool TDtdAttDeclCollection::RemoveAttributeDecl(std::u16string_view name) {
  if (!FDecls.Find(name)) {
    return false;
  }
  delete FDecls.RemoveNamed(name);
  return true;
}

bool TDtdAttDeclCollection::AddAttributeDecl(std::u16string_view name,
                                             std::u16string_view defaultValue,
                                             TDtdAttributeDecl*& decl, TDtdOrigin origin,
                                             TDtdDefaultKind defaultKind, TDtdAttrType attrType,
                                             const std::vector<WideString>& enumeration) {
  decl = FindAttributeDecl(name);
  if (decl) {
    return false;
  }
  // The unique_ptr frees the new declaration if Add throws; ownership passes to the collection
  // only after the map holds it.
  auto created = std::make_unique<TDtdAttributeDecl>(this, WideString(name),
                                                     WideString(defaultValue), origin,
                                                     defaultKind, attrType, enumeration);
  FDecls.Add(created.get());
  decl = created.release();
  return true;
}

TDtdElementDecl::TDtdElementDecl(TDtdModel* ownerModel, WideString name,
                                 TDtdContentType contentType, TDtdOrigin origin)
    : TDtdObject(ownerModel, CheckedName(std::move(name)), otElementDecl), FOrigin(origin),
      FContentType(contentType) {}

// A content model is never a bare element name: only a choice or a sequence can head mixed or
// children content.
TDtdContentModelKinds TDtdElementDecl::AllowedContentModelKinds() const {
  if (FContentType == ctAny || FContentType == ctEmpty) {
    return 0;
  }
  return ContentModelKindBit(cmChoice) | ContentModelKindBit(cmSequence);
}

void TDtdElementDecl::ClearContentModels() {
  // The pointer is reset before the models are destroyed, so it never points at a freed model.
  FContentModel = nullptr;
  FCreatedModels.clear();
}

TDtdContentModel* TDtdElementDecl::CreateContentModel(std::u16string_view name,
                                                      TDtdContentModelKind kind) {
  // The declaration keeps ownership, and the model stays out of use until SetContentModel or
  // InsertSubModel takes it.
  FCreatedModels.push_back(std::make_unique<TDtdContentModel>(this, WideString(name), kind));
  return FCreatedModels.back().get();
}

void TDtdElementDecl::FreeContentModel(TDtdContentModel*& model) {
  if (!model) {
    return;
  }
  if (model->InUse()) {
    throw EInuse_Err(dom_messages::kContentModelInUse);
  }
  // The model and everything below it, each detached from its parent: no recursion.
  std::unordered_set<const TDtdContentModel*> going{model};
  std::vector<TDtdContentModel*> pending{model};
  while (!pending.empty()) {
    TDtdContentModel* parent = pending.back();
    pending.pop_back();
    while (parent->SubModelCount() > 0) {
      TDtdContentModel* sub = parent->SubModel(parent->SubModelCount() - 1);
      parent->RemoveSubModel(sub);
      if (going.insert(sub).second) {
        pending.push_back(sub);
      }
    }
  }
  // Only the gathered models are destroyed; other models created for the declaration stay.
  std::erase_if(FCreatedModels, [&](const std::unique_ptr<TDtdContentModel>& created) {
    return going.count(created.get()) != 0;
  });
  model = nullptr;
}

TDtdContentModel* TDtdElementDecl::SetContentModel(TDtdContentModel* model) {
  // All checks come before any state changes, and a null model detaches the current one. The
  // previous model is returned out of use but still owned by this declaration.
  if (model) {
    if (model->OwnerElementDecl() != this) {
      throw ENot_Supported_Err("Not supported error: Wrong owner element declaration.");
    }
    if ((AllowedContentModelKinds() & ContentModelKindBit(model->Kind())) == 0) {
      throw ENot_Supported_Err(dom_messages::kNotSupported);
    }
    if (model->InUse()) {
      throw EInuse_Err(dom_messages::kContentModelInUse);
    }
    model->SetInUse(true);
  }
  TDtdContentModel* previous = FContentModel;
  if (previous) {
    previous->SetInUse(false);
  }
  FContentModel = model;
  return previous;
}

TDtdEntityDecl::TDtdEntityDecl(TDtdModel* ownerModel, WideString name, std::u16string_view value,
                               TDtdOrigin origin, WideString baseUri, WideString notationName,
                               WideString systemId, WideString publicId)
    : TDtdObject(ownerModel, CheckedName(std::move(name)), otEntityDecl),
      FBaseUri(std::move(baseUri)), FNotationName(std::move(notationName)), FOrigin(origin),
      FPublicId(std::move(publicId)), FSystemId(std::move(systemId)) {
  // The category is computed from the ids already set in the initializer list. An internal entity
  // goes through SetReplacementText, which scans its references and calls OwnerModel()->Changed().
  // A predefined entity's text is stored without a scan.
  switch (Category()) {
  case ecInternal:
    SetReplacementText(value);
    break;
  case ecPredefined:
    FReplacementText = WideString(value);
    FResolved = true;
    break;
  case ecExternal:
    break;
  }
}

TDtdEntityCategory TDtdEntityDecl::Category() const {
  // Any public id, system id or notation name makes an entity external, whatever its name.
  if (!FPublicId.empty() || !FSystemId.empty() || !FNotationName.empty()) {
    return ecExternal;
  }
  return isPredefinedEntityName(GetName()) ? ecPredefined : ecInternal;
}

void TDtdEntityDecl::SetReplacementText(std::u16string_view text) {
  FReplacementText = WideString(text);
  FResolved = true;
  FReferencedEntities.clear();
  // The set holds views into FReplacementText, which is assigned before the scan, so a name
  // referenced several times is listed once, at its first place.
  std::unordered_set<std::u16string_view> seen;
  TXmlAttrValueTokenizer tokenizer(FReplacementText);
  for (tokenizer.NextToken(); tokenizer.TokenType() != avtEnd; tokenizer.NextToken()) {
    if (tokenizer.TokenType() == avtEntityRef && seen.insert(tokenizer.TokenText()).second) {
      FReferencedEntities.emplace_back(tokenizer.TokenText());
    }
  }
  OwnerModel()->Changed();
}

WideString TDtdEntityDecl::ResolvedSystemId() const {
  WideString resolved;
  // When resolveUri fails, the system id is returned as written.
  return resolveUri(FBaseUri, FSystemId, resolved) ? resolved : FSystemId;
}

TXmlErrorType TDtdEntityDecl::Resolve(const TDtdEntityLoader& loader) {
  // Resolved entities and non-external ones give ekNone without calling the loader.
  if (!IsExternal() || FResolved) {
    return ekNone;
  }
  if (!IsParsed()) {
    return ekUnparsedEntityReference;
  }
  TXmlErrorType kind = ekNone;
  WideString text;
  loader(FOrigin, FBaseUri, kind, text, FSystemId, FPublicId);
  // On a kind whose severity is not a warning, the text is dropped and FResolved stays false, so a
  // later call tries the loader again.
  if (SeverityOf(kind) == svWarning) {
    SetReplacementText(text);
  }
  return kind;
}

// A depth-first search along the references, with an explicit stack: entities on the way
// are open, entities whose references were all followed are done (and recursion-free).
class TDtdRecursionCheck {
public:
  // The cache is used only without visited names, because an answer that counts them depends on
  // them.
  TDtdRecursionCheck(const TDtdEntityDecl& start, const std::vector<WideString>& visited)
      : FStart(start), FModel(*start.OwnerModel()), FVisited(visited.begin(), visited.end()),
        FUseCache(visited.empty()) {}

  bool Run() {
    const uint64_t generation = FModel.Generation();
    if (FUseCache && FStart.FCheckedGeneration == generation) {
      return FStart.FRecursionFree;
    }
    const bool free = Search(generation);
    if (FUseCache) {
      // An entity whose references were all followed reaches no cycle, whatever the
      // search found elsewhere; one still open when a cycle was found leads to it.
      for (const auto& [entity, open] : FState) {
        entity->FCheckedGeneration = generation;
        entity->FRecursionFree = !open;
      }
      FStart.FCheckedGeneration = generation;
      FStart.FRecursionFree = free;
    }
    return free;
  }

private:
  struct TFrame {
    const TDtdEntityDecl* Entity;
    size_t Next = 0;
  };

  // Entities are marked open when pushed and done when all their references have been followed.
  bool Search(uint64_t generation) {
    std::vector<TFrame> stack{{&FStart}};
    FState[&FStart] = true;
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      const std::vector<WideString>& references = frame.Entity->ReferencedEntities();
      if (frame.Next == references.size()) {
        FState[frame.Entity] = false;
        stack.pop_back();
        continue;
      }
      const WideString& name = references[frame.Next++];
      // Reaching a name in visited counts as recursion.
      if (FVisited.count(name) != 0) {
        return false;
      }
      const TDtdEntityDecl* next = FModel.FindEntityDecl(name);
      if (!next) {
        continue; // an undeclared name is not recursion
      }
      const auto state = FState.find(next);
      if (state != FState.end()) {
        if (state->second) {
          return false; // back to an entity on the way
        }
        continue;
      }
      // An entity already answered in this generation is not descended again. For example, once B
      // is known to be free, A→B takes that answer and goes no further.
      if (FUseCache && next->FCheckedGeneration == generation) {
        if (!next->FRecursionFree) {
          return false;
        }
        continue;
      }
      FState[next] = true;
      // The frame reference is not used after this push, so a reallocated stack leaves nothing
      // dangling. For example, A→B→A fails when B's reference finds A still open.
      stack.push_back({next});
    }
    return true;
  }

  const TDtdEntityDecl& FStart;
  const TDtdModel& FModel;
  std::unordered_set<std::u16string_view> FVisited;
  bool FUseCache;
  // true while open, false when done.
  std::unordered_map<const TDtdEntityDecl*, bool> FState;
};

bool TDtdEntityDecl::IsRecursionFree(const std::vector<WideString>& visited) const {
  return TDtdRecursionCheck(*this, visited).Run();
}

bool TDtdEntityDecl::CheckRecursion() const {
  // The only entry point that fills and reads the cache, since visited is empty here.
  return IsRecursionFree({});
}

TDtdNotationDecl::TDtdNotationDecl(TDtdModel* ownerModel, WideString name, WideString publicId,
                                   WideString systemId, TDtdOrigin origin)
    : TDtdObject(ownerModel, CheckedName(std::move(name)), otNotationDecl), FOrigin(origin),
      FPublicId(std::move(publicId)), FSystemId(std::move(systemId)) {
  // The identifiers are checked after the name, so a bad name raises first.
  if (!conformsToPubidChars(FPublicId) || !conformsToSystemLiteralChars(FSystemId)) {
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
}

} // namespace velmora
