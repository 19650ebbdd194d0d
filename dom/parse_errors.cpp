/*
 * Builds error records three ways: a bare kind with its text, a finder's detail, or a record
 * naming a declaration and a node. Positions come from ValuesOf, and the source URI is copied only
 * when a location is given.
 */
#include "dom/parse_errors.h"

namespace velmora {

TDomError::TDomError(TXmlErrorType errorKind, WideString snippet, WideString clue)
    : FErrorKind(errorKind), FSnippet(std::move(snippet)), FClue(std::move(clue)) {}

TDomError::TDomError(const TXmlErrorDetail& detail)
    : TValueLocation(ValuesOf(detail.Location)), FErrorKind(detail.Kind),
      FSnippet(detail.Snippet), FClue(detail.Clue) {
  if (detail.Location) {
    FSourceUri = detail.Location->SourceUri();
  }
}

TDomError::TDomError(TXmlErrorType errorKind, TDtdObject* dtdObject, TDomNode* domNode,
                     WideString snippet, WideString clue, const TextLocation* place)
    : TValueLocation(ValuesOf(place)), FErrorKind(errorKind), FSnippet(std::move(snippet)),
      FClue(std::move(clue)) {
  if (place) {
    FSourceUri = place->SourceUri();
  }
  // Set after the base is built, so these override whatever the place's values named.
  FValues.DtdObject = dtdObject;
  FValues.DomNode = domNode;
}

} // namespace velmora
