#pragma once
// Character data (text, CDATA sections, comments), processing instructions, document type
// declarations, entity references and document fragments.

#include "dom/dom_node.h"
#include "dom/name_table.h"

namespace velmora {

class TDomCharacterData : public TDomValueNode {
public:
  explicit TDomCharacterData(TCustomOwnedObject* owner);
  // A new node holding data from the start (nothing to report: it is in no tree yet).
  TDomCharacterData(TCustomOwnedObject* owner, std::u16string_view data);
  const char* ClassName() const override { return "TDomCharacterData"; }

  std::u16string_view data() const { return nodeValue(); }
  // Stores the value (read-only nodes refuse) and reports the change.
  void setData(std::u16string_view value);
  int length() const { return static_cast<int>(nodeValue().size()); }
  WideString substringData(int offset, int count) const;
  void appendData(std::u16string_view arg);
  void insertData(int offset, std::u16string_view arg) { replaceData(offset, 0, arg); }
  void deleteData(int offset, int count) { replaceData(offset, count, u""); }
  void replaceData(int offset, int count, std::u16string_view arg);
  void notifyDataModified();
};

class TDomText : public TDomCharacterData {
public:
  explicit TDomText(TCustomOwnedObject* owner) : TDomCharacterData(owner) { setKind(nkText); }
  TDomText(TCustomOwnedObject* owner, std::u16string_view data) : TDomCharacterData(owner, data) {
    setKind(nkText);
  }
  const char* ClassName() const override { return "TDomText"; }
  TDomNodeType nodeType() const override { return nkText; }
  const WideString& nodeName() const override;

  // Set when some of the text came from a character reference.
  bool fromCharacterReference() const { return HasFlag(kFromCharacterReference); }
  void setFromCharacterReference(bool value) { SetFlag(kFromCharacterReference, value); }
  // Whether the text is white space in element content, as the document's type declaration
  // tells; false without one.
  bool isWhitespaceInElementContent() const;
  // Keeps the data before offset and returns a new text node with the rest, placed after
  // this one when it has a parent.
  TDomText* splitText(int offset);
};

class TDomCDATASection : public TDomText {
public:
  explicit TDomCDATASection(TCustomOwnedObject* owner) : TDomText(owner) {
    setKind(nkCDATASection);
  }
  TDomCDATASection(TCustomOwnedObject* owner, std::u16string_view data) : TDomText(owner, data) {
    setKind(nkCDATASection);
  }
  const char* ClassName() const override { return "TDomCDATASection"; }
  TDomNodeType nodeType() const override { return nkCDATASection; }
  const WideString& nodeName() const override;
};

class TDomComment : public TDomCharacterData {
public:
  explicit TDomComment(TCustomOwnedObject* owner) : TDomCharacterData(owner) { setKind(nkComment); }
  TDomComment(TCustomOwnedObject* owner, std::u16string_view data)
      : TDomCharacterData(owner, data) {
    setKind(nkComment);
  }
  const char* ClassName() const override { return "TDomComment"; }
  TDomNodeType nodeType() const override { return nkComment; }
  const WideString& nodeName() const override;
};

class TDomProcessingInstruction : public TDomValueNode {
public:
  // target must be a PITarget (a Name other than "xml" in any letter case).
  TDomProcessingInstruction(TCustomOwnedObject* owner, std::u16string_view target);
  TDomProcessingInstruction(TCustomOwnedObject* owner, std::u16string_view target,
                            std::u16string_view data);
  const char* ClassName() const override { return "TDomProcessingInstruction"; }
  TDomNodeType nodeType() const override { return nkProcessingInstruction; }
  const WideString& nodeName() const override { return target(); }
  const WideString& xpathName() const override { return target(); }
  const WideString& target() const {
    return *TDomRegion::At<const TDomQualifiedName>(FTarget)->NodeName;
  }
  std::u16string_view data() const { return nodeValue(); }
  void setData(std::u16string_view value);
  void notifyDataModified();

private:
  TDomRef FTarget; // an interned name of the document
};

class TDomDocumentTypeDecl : public TDomNode {
public:
  TDomDocumentTypeDecl(TCustomOwnedObject* owner, std::u16string_view name,
                       std::u16string_view publicId, std::u16string_view systemId,
                       std::u16string_view internalSubset);
  const char* ClassName() const override { return "TDomDocumentTypeDecl"; }
  TDomNodeType nodeType() const override { return nkDocumentType; }
  const WideString& nodeName() const override { return name(); }
  void setNodeValue(std::u16string_view) override {}
  const WideString& name() const {
    return *TDomRegion::At<const TDomQualifiedName>(FName)->NodeName;
  }
  const WideString& publicId() const { return Texts().PublicId; }
  const WideString& systemId() const { return Texts().SystemId; }
  const WideString& internalSubset() const { return Texts().InternalSubset; }

  // Where the internal subset starts in the source text, filled by the parser.
  int64_t IntSubsetStartByte = 0;
  int64_t IntSubsetStartChar = 0;
  int64_t IntSubsetStartColumn = 0;
  int64_t IntSubsetStartLine = 1;

private:
  // The texts lie beside the node: a document has at most one type declaration.
  struct TTexts : TRareExtra {
    WideString PublicId;
    WideString SystemId;
    WideString InternalSubset;
  };
  const TTexts& Texts() const { return *static_cast<const TTexts*>(rareExtra()); }

  TDomRef FName; // an interned name of the document
};

class TDomEntityReference : public TDomNode {
public:
  // name must be an XML Name; the reference is read-only from the start.
  TDomEntityReference(TCustomOwnedObject* owner, std::u16string_view name);
  const char* ClassName() const override { return "TDomEntityReference"; }
  TDomNodeType nodeType() const override { return nkEntityReference; }
  const WideString& nodeName() const override {
    return *TDomRegion::At<const TDomQualifiedName>(FName)->NodeName;
  }
  void setNodeValue(std::u16string_view) override {}

private:
  TDomRef FName; // an interned name of the document
};

class TDomDocumentFragment : public TDomNode {
public:
  explicit TDomDocumentFragment(TCustomOwnedObject* owner);
  const char* ClassName() const override { return "TDomDocumentFragment"; }
  TDomNodeType nodeType() const override { return nkDocumentFragment; }
  const WideString& nodeName() const override;
  void setNodeValue(std::u16string_view) override {}
  int64_t documentOrderIndex() const override { return -1; }
  int64_t level() const override { return -1; }
};

} // namespace velmora
