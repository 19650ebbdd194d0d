#pragma once
// A guard for a document that a routine builds before it hands it out.

#include "dom/owned_object.h"

namespace velmora {

// Frees a document on every path but the one that hands it out.
template <class TDocument> class TDocumentGuard {
public:
  explicit TDocumentGuard(TDocument* document) : FDocument(document) {}
  TDocumentGuard(const TDocumentGuard&) = delete;
  TDocumentGuard& operator=(const TDocumentGuard&) = delete;
  ~TDocumentGuard() {
    if (FDocument) {
      TFirstFailure failures; // a guard that unwinds has no one to pass a handler's failure to
      FDocument->Free(failures);
    }
  }
  TDocument* get() const { return FDocument; }
  TDocument* Release() {
    TDocument* document = FDocument;
    FDocument = nullptr;
    return document;
  }

private:
  TDocument* FDocument;
};

} // namespace velmora
