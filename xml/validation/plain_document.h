#pragma once
// The document with DOM Level 1 names. It keeps a validation agent that holds the model of
// its document type declaration, and asks it what the declarations say: attribute types and
// defaults, IDs, entity expansion, element content. It lives with the model, so that the
// object model needs to know nothing of declarations.

#include <memory>
#include <vector>

#include "dom/document.h"

namespace velmora {

class TDtdValidationAgent;

// A document with DOM Level 1 names, and a validation agent that knows what its document
// type declaration says.
class TDomDocument : public TDomCustomDocument {
public:
  static constexpr TDomDocumentFlavor kFlavor = dfPlain;
  TDomDocumentFlavor flavor() const override { return dfPlain; }
  explicit TDomDocument(TDomImplementation* implementation = nullptr);
  const char* ClassName() const override { return "TDomDocument"; }
  TDomNodeList* getElementsByTagName(const WideString& name);

  TDtdValidationAgent& validationAgent() { return *FAgent; }
  TDomElement* getElementById(std::u16string_view id) const override;
  int attributeType(std::u16string_view elementName, std::u16string_view attrName) override;
  void normalizeAttributeValue(std::u16string_view value, int attrType,
                               TXmlErrorType& errorCode, WideString& result) override;
  // Copies as every document does, and expands each copied entity reference.
  TDomNode* copyNode(TDomNode* node, bool deep) override;
  // White space (or nothing) not from a character reference, in an element whose declared
  // content is element content.
  bool isWhitespaceInElementContent(const TDomText* textNode) const override;
  // Frees the defaulted attributes of node's elements and adds the declared defaults; true
  // when every element got them (namespace-aware elements do not).
  bool refreshDefaultAttributes(TDomNode* node);
  bool refreshAllDefaultAttributes();
  void dropIds(const TDomElement* element) override;

protected:
  ~TDomDocument() override;
  void hookBeforeClear() override;

private:
  std::vector<std::unique_ptr<TDomNodeList>> FElementLists;
  std::unique_ptr<TDtdValidationAgent> FAgent;
};

} // namespace velmora
