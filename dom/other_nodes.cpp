/*
 * Implements the editing and construction of the non-element node kinds: character data, text
 * splitting, processing instructions, document type declarations, entity references and document
 * fragments. Data edits go through replaceData, which rebuilds the whole value and hands it to
 * setData, which stores it and then reports the change to the reference document, if there is one.
 * Constructors that take a name check it against an XML rule and intern it. A rejected name throws
 * after the node base is built, so the base destructor releases the node's owner.
 */
#include "dom/other_nodes.h"

#include "dom/document.h"
#include "dom/dom_arena.h"
#include "dom/xml_rules.h"

namespace velmora {

namespace {

[[noreturn]] void RaiseIndexSize() {
  throw EIndex_Size_Err(dom_messages::kIndexSize);
}

// A name the rule rejects raises an invalid-character error; an accepted one passes through
// unchanged.
void CheckName(std::u16string_view name, bool (*rule)(std::u16string_view)) {
  if (!rule(name)) {
    throw EInvalid_Character_Err(dom_messages::kInvalidCharacter);
  }
}

// The interned name of a node that takes its name as it is given (the target of a
// processing instruction, an entity's name): from its document's names, or from its arena's
// for a node no document owns.
TDomRef InternedName(const TDomNode* node, TDomCustomDocument* document, std::u16string_view name) {
  TDomNameTable& table = document ? document->nameTable() : node->arena()->Names();
  return TDomRegion::RefOf(TDomQualifiedName::Plain(table, name));
}

} // namespace

TDomCharacterData::TDomCharacterData(TCustomOwnedObject* owner) : TDomValueNode(owner) {}

TDomCharacterData::TDomCharacterData(TCustomOwnedObject* owner, std::u16string_view data)
    : TDomValueNode(owner) {
  Value().assign(data);
}

void TDomCharacterData::setData(std::u16string_view value) {
  setNodeValue(value);
  notifyDataModified();
}

WideString TDomCharacterData::substringData(int offset, int count) const {
  // An offset equal to the length is allowed and yields an empty string. A count past the end is
  // clipped by substr: "abc" with offset 1 and count 10 gives "bc".
  if (offset < 0 || offset > length() || count < 0) {
    RaiseIndexSize();
  }
  return WideString(nodeValue().substr(static_cast<size_t>(offset), static_cast<size_t>(count)));
}

void TDomCharacterData::appendData(std::u16string_view arg) {
  checkNotReadOnly();
  // In place: a text the builder extends piece by piece grows in linear time.
  Value().append(arg);
  notifyDataModified();
}

void TDomCharacterData::replaceData(int offset, int count, std::u16string_view arg) {
  checkNotReadOnly();
  if (offset < 0 || offset > length() || count < 0) {
    RaiseIndexSize();
  }
  const size_t start = static_cast<size_t>(offset);
  const std::u16string_view data = nodeValue();
  // The cut is clipped to the characters left after the offset. For "hello" with offset 3, count 5
  // and arg "X", the cut is min(5, 2) = 2, so the value becomes "hel" + "X" + "" = "helX".
  const size_t cut = std::min(static_cast<size_t>(count), data.size() - start);
  WideString value(data.substr(0, start));
  value += arg;
  value += data.substr(start + cut);
  // Going through setData means insertData and deleteData also store the value and report the
  // change exactly once.
  setData(value);
}

void TDomCharacterData::notifyDataModified() {
  // A node with no reference document reports nothing.
  if (TDomCustomDocument* document = referenceDocument()) {
    document->doCharacterDataModified(this);
  }
}

const WideString& TDomText::nodeName() const {
  static const WideString name = u"#text";
  return name;
}

bool TDomText::isWhitespaceInElementContent() const {
  const TDomCustomDocument* document = referenceDocument();
  return document && document->isWhitespaceInElementContent(this);
}

TDomText* TDomText::splitText(int offset) {
  checkNotReadOnly();
  if (offset < 0 || offset > length()) {
    RaiseIndexSize();
  }
  // The new node must be insertable before any text is cut, so that a refusal loses
  // nothing.
  TDomNode* parent = parentNode();
  if (parent && parent->isReadOnly()) {
    throw ENo_Modification_Allowed_Err(dom_messages::kTreeNoModificationAllowed);
  }
  // Owned by this node's owner, so that it may join this node's parent.
  TDomArena::Expect(arena());
  // The new node copies its text from a view of the current value, so it must be made before
  // deleteData cuts that text. For "abcdef" at offset 2, the new node gets "cdef" and this node
  // keeps "ab". An offset equal to the length gives an empty new node.
  auto* split = new TDomText(GetOwner(), nodeValue().substr(static_cast<size_t>(offset)));
  split->setFromCharacterReference(fromCharacterReference());
  // This is the sibling that follows before the split. When this node is last, next is null, and
  // the new node is inserted at the end.
  TDomNode* next = nextSibling();
  deleteData(offset, length() - offset);
  if (parent) {
    parent->insertBefore(split, next);
  }
  return split;
}

const WideString& TDomCDATASection::nodeName() const {
  static const WideString name = u"#cdata-section";
  return name;
}

const WideString& TDomComment::nodeName() const {
  static const WideString name = u"#comment";
  return name;
}

TDomProcessingInstruction::TDomProcessingInstruction(TCustomOwnedObject* owner,
                                                     std::u16string_view target)
    : TDomValueNode(owner) {
  setKind(nkProcessingInstruction);
  CheckName(target, conformsToPITarget);
  // FamilyDocument is null for a node that no document owns; in that case the name is interned in
  // the arena's table.
  FTarget = InternedName(this, FamilyDocument(), target);
}

TDomProcessingInstruction::TDomProcessingInstruction(TCustomOwnedObject* owner,
                                                     std::u16string_view target,
                                                     std::u16string_view data)
    : TDomProcessingInstruction(owner, target) {
  // The data is assigned only after the delegated constructor has validated and interned the
  // target.
  Value().assign(data);
}

void TDomProcessingInstruction::setData(std::u16string_view value) {
  setNodeValue(value);
  notifyDataModified();
}

void TDomProcessingInstruction::notifyDataModified() {
  if (TDomCustomDocument* document = referenceDocument()) {
    document->doCharacterDataModified(this);
  }
}

TDomDocumentTypeDecl::TDomDocumentTypeDecl(TCustomOwnedObject* owner, std::u16string_view name,
                                           std::u16string_view publicId,
                                           std::u16string_view systemId,
                                           std::u16string_view internalSubset)
    : TDomNode(owner) {
  setKind(nkDocumentType);
  confirmAdmission();
  auto texts = std::make_unique<TTexts>();
  texts->PublicId = publicId;
  texts->SystemId = systemId;
  texts->InternalSubset = internalSubset;
  // Texts() reads the extra part without any check, so it must be set here, before the node can be
  // queried.
  setRareExtra(std::move(texts));
  FName = InternedName(this, FamilyDocument(), name);
}

TDomEntityReference::TDomEntityReference(TCustomOwnedObject* owner, std::u16string_view name)
    : TDomNode(owner) {
  setKind(nkEntityReference);
  CheckName(name, conformsToName);
  FName = InternedName(this, FamilyDocument(), name);
  // The name is interned first; after that, the node refuses later edits.
  setReadOnly(true);
  confirmAdmission();
}

TDomDocumentFragment::TDomDocumentFragment(TCustomOwnedObject* owner) : TDomNode(owner) {
  setKind(nkDocumentFragment);
}

const WideString& TDomDocumentFragment::nodeName() const {
  static const WideString name = u"#document-fragment";
  return name;
}

} // namespace velmora
