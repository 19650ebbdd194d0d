/*
 * Copies a location's ten positions and its two subjects into a plain value record. TTextPlace
 * keeps those positions and the source URI.
 */
#include "dom/text_location.h"

namespace velmora {

// Each getter is read once into the record, so the result is a snapshot that later changes to the
// location do not reach.
TLocationValues TextLocation::Values() const {
  TLocationValues values;
  values.EndByte = EndByte();
  values.EndChar = EndChar();
  values.EndColumn = EndColumn();
  values.EndLine = EndLine();
  values.EndTabs = EndTabs();
  values.DtdObject = DtdObject();
  values.DomNode = DomNode();
  values.StartByte = StartByte();
  values.StartChar = StartChar();
  values.StartColumn = StartColumn();
  values.StartLine = StartLine();
  values.StartTabs = StartTabs();
  return values;
}

TTextPlace::TTextPlace(const TextLocation& location)
    : TValueLocation(location.Values()), FSourceUri(location.SourceUri()) {
  // Only where: what the location was about is not kept.
  FValues.DtdObject = nullptr;
  FValues.DomNode = nullptr;
}

} // namespace velmora
