#pragma once
// Error records: what the input layer found wrong in a document, where, and how badly.
// They live with the object model, whose implementation object decides on them.

#include <cstdint>
#include <memory>

#include "dom/error_kinds.h"
#include "dom/text_location.h"

namespace velmora {

// What a finder knows about one problem: the kind, where (none: no location), a hint and
// the offending text. Every report of the input layer is made of one.
struct TXmlErrorDetail {
  TXmlErrorType Kind = ekNone;
  const TextLocation* Location = nullptr;
  std::u16string_view Clue;
  std::u16string_view Snippet;
};

class TDomError final : public TValueLocation {
public:
  // A record without a location: -1 in all ten positions.
  explicit TDomError(TXmlErrorType errorKind, WideString snippet = WideString(),
                     WideString clue = WideString());
  explicit TDomError(const TXmlErrorDetail& detail);
  // A record that names what it is about: a declaration, a node; at place when given,
  // else without a location.
  TDomError(TXmlErrorType errorKind, TDtdObject* dtdObject, TDomNode* domNode, WideString snippet,
            WideString clue, const TextLocation* place = nullptr);

  TDomSeverity Severity() const { return SeverityOf(FErrorKind); }
  TXmlErrorType ErrorKind() const { return FErrorKind; }
  const WideString& Snippet() const { return FSnippet; }
  const WideString& Clue() const { return FClue; }
  const WideString& SourceUri() const override { return FSourceUri; }

  std::unique_ptr<TDomError> CloneError() const { return std::make_unique<TDomError>(*this); }

private:
  TXmlErrorType FErrorKind;
  WideString FSnippet;
  WideString FClue;
  WideString FSourceUri;
};

} // namespace velmora
