// Document validation by the validation agent: the validity constraints of XML 1.0 on the
// declarations, on every element's content and attributes, on IDs and IDREFs and on entity
// references, each violation reported as an error record.

#include <unordered_set>

#include "dom/document.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "dom/parse_errors.h"
#include "dom/xml_rules.h"
#include "dom/parse_errors.h"
#include "xml/canonical/xml_escape.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora {

namespace {

// The next of the element's children in order, passing into entity references: what the
// element's content is made of.
TDomNode* NextInContent(TDomNode* node, const TDomNode* element) {
  // Descends into an entity reference only when it has children; otherwise it climbs to the first
  // ancestor with a next sibling and stops at element, so the walk never leaves it. Child elements
  // are not entered: only the element's own children and reference contents are visited.
  if (node->nodeType() == nkEntityReference && node->hasChildNodes()) {
    return node->firstChild();
  }
  while (node != element) {
    if (TDomNode* next = node->nextSibling()) {
      return next;
    }
    node = node->parentNode();
  }
  return nullptr;
}

// The space-separated tokens of a normalized value.
template <class TVisit> void ForEachToken(std::u16string_view value, TVisit visit) {
  size_t start = 0;
  // The loop runs to size inclusive so the last token is visited, and empty pieces are skipped:
  // for 'a  b', start 0 yields 'a', start 2 finds an empty piece and start 3 yields 'b'.
  while (start <= value.size()) {
    const size_t end = std::min(value.find(u' ', start), value.size());
    if (end > start) {
      visit(value.substr(start, end - start));
    }
    start = end + 1;
  }
}

} // namespace

bool TDtdValidationAgent::Report(TXmlErrorType errorKind, TDtdObject* dtdObject, TDomNode* node,
                                 std::u16string_view snippet, bool& valid, bool& go,
                                 std::u16string_view clue) {
  // Warnings leave valid alone; go takes whatever ReportValidityError answers, so a handler can
  // stop the run.
  if (!IsWarningKind(errorKind)) {
    valid = false;
  }
  // A limit of the expansion budget says so.
  if (clue.empty() && errorKind == ekRecursiveEntity) {
    clue = FailureClue();
  }
  go = ReportValidityError(errorKind, dtdObject, node, snippet, clue);
  return go;
}

bool TDtdValidationAgent::IsUnparsedEntity(std::u16string_view name) const {
  // A name with no entity declaration counts as not unparsed.
  const TDtdEntityDecl* decl = FModel.FindEntityDecl(name);
  return decl && !decl->IsParsed();
}

bool TDtdValidationAgent::ValidateDocument(TDtdEntityTreatment entityTreatment) {
  // The ID table, IDREF list and reported references are emptied first, so entries from an earlier
  // run cannot match or suppress anything in this one.
  TBudgetScope scope(*this);
  FIds.Clear();
  FIdRefs.clear();
  FReportedRefs.clear();
  bool valid = true;
  bool go = true;
  // Every exit goes through finish: it clears FDefaultsChecked, keeps the ID table only when the
  // document was valid, and returns valid.
  const auto finish = [&] {
    FDefaultsChecked = false;
    if (!valid) {
      FIds.Clear();
    }
    // Both name nodes of this run only: none is kept that could go.
    FIdRefs.clear();
    FReportedRefs.clear();
    return valid;
  };
  // The model is prepared on demand, unless its preparation is complete or
  // FPreparedReadingExternal is set.
  if (FModel.PrepStatus() != psComplete && !FPreparedReadingExternal) {
    PrepareDtdModel(true);
  }
  // An aborted preparation, or validity errors already seen in the model, make the document
  // invalid before any node is checked.
  valid = FModel.PrepStatus() != psAborted && !FModel.ValidityErrorsSeen();
  if (FModel.PrepStatus() == psNoDeclarations) {
    if (!Report(ekNoDtd, nullptr, FDocument, u"", valid, go)) {
      return finish();
    }
  } else {
    ValidateDtd(valid, go);
    if (!go) {
      return finish();
    }
    // From here on, defaults were already checked at their declarations, so element checks mark a
    // bad default invalid instead of reporting it again.
    FDefaultsChecked = true;
  }
  TDomElement* root = FDocument->documentElement();
  // Without a root element nothing more can be checked; valid is forced false even if the report
  // kind is a warning.
  if (!root) {
    Report(ekMissingRootElement, nullptr, FDocument, u"", valid, go);
    valid = false;
    return finish();
  }
  if (const TDomNode* doctype = FDocument->doctype();
      doctype && doctype->nodeName() != root->nodeName()) {
    if (!Report(ekRootNameMismatch, nullptr, root, root->nodeName(), valid, go,
                doctype->nodeName())) {
      return finish();
    }
  }
  // IDREF tokens are only collected during the walk and matched here, after the whole tree,
  // because an ID may appear after a reference to it.
  ValidateNode(root, entityTreatment, go, valid);
  for (const auto& [token, attr] : FIdRefs) {
    if (!go) {
      break;
    }
    if (!FIds.Find(token)) {
      Report(ekUnmatchedIdRef,
             FindAttributeDecl(attr->ownerElement()->nodeName(), attr->nodeName()), attr, token,
             valid, go);
    }
  }
  return finish();
}

void TDtdValidationAgent::CheckMixedDecl(TDtdElementDecl& decl, bool& valid, bool& go) {
  const TDtdContentModel* model = decl.ContentModel();
  // A mixed declaration's model must be a choice whose members are all plain element names;
  // anything else is reported once and its names are not checked.
  bool wellBuilt = model && model->Kind() == cmChoice;
  for (int i = 0; wellBuilt && i < model->SubModelCount(); ++i) {
    wellBuilt = model->SubModel(i)->Kind() == cmElement;
  }
  if (!wellBuilt) {
    Report(ekInvalidElementDecl, &decl, nullptr, decl.GetName(), valid, go);
    return;
  }
  std::unordered_set<std::u16string_view> names;
  for (int i = 0; i < model->SubModelCount() && go; ++i) {
    const WideString& name = model->SubModel(i)->GetName();
    // Each recurrence of a name after its first is reported, so (#PCDATA|a|a|a) reports 'a' twice.
    if (!names.insert(name).second) {
      Report(ekDuplicateMixedName, &decl, nullptr, name, valid, go);
    }
  }
}

void TDtdValidationAgent::CheckAttributeDecl(TDtdAttributeDecl& decl, bool& valid, bool& go) {
  // Only value and fixed defaults carry a value to normalize and test.
  const bool hasDefault = decl.DefaultKind() == dfValue || decl.DefaultKind() == dfFixed;
  WideString value;
  TXmlErrorType kind = ekNone;
  if (hasDefault) {
    NormalizeDefaultValue(&decl, value, kind);
    // A normalization problem is reported with FailedPart; kind is kept, so the type tests below
    // run only when it is a warning kind.
    if (kind != ekNone && !Report(kind, &decl, nullptr, FailedPart(decl), valid, go)) {
      return;
    }
  }
  const std::vector<WideString>& tokens = decl.Enumeration();
  // Reports each repeated enumeration token; false means a report asked to stop.
  const auto reportDuplicateTokens = [&](TXmlErrorType duplicateKind) {
    std::unordered_set<std::u16string_view> seen;
    for (const WideString& token : tokens) {
      if (!seen.insert(token).second && !Report(duplicateKind, &decl, nullptr, token, valid, go)) {
        return false;
      }
    }
    return true;
  };
  const auto defaultFits = [&](bool (*conforms)(std::u16string_view)) {
    if (hasDefault && IsWarningKind(kind) && !conforms(value)) {
      Report(ekInvalidDefaultValue, &decl, nullptr, decl.DefaultValue(), valid, go);
    }
  };
  switch (decl.AttrType()) {
  case atNotation:
    for (const WideString& token : tokens) {
      if (!FModel.FindNotationDecl(token) &&
          !Report(ekUndeclaredNotation, &decl, nullptr, token, valid, go)) {
        return;
      }
    }
    // Reached only if no undeclared-notation report stopped the run; the default must then be one
    // of the listed notations.
    if (reportDuplicateTokens(ekDuplicateNotationToken) && hasDefault && IsWarningKind(kind) &&
        !decl.HasEnumToken(value)) {
      Report(ekInvalidDefaultValue, &decl, nullptr, decl.DefaultValue(), valid, go);
    }
    return;
  case atId:
    // An ID attribute may have no default, whether plain or fixed.
    if (hasDefault) {
      Report(ekInvalidIdDefault, &decl, nullptr, decl.GetName(), valid, go);
    }
    return;
  case atIdRef:
  case atEntity:
    return defaultFits(conformsToName);
  case atIdRefs:
  case atEntities:
    return defaultFits(conformsToNames);
  case atNmTokens:
    return defaultFits(conformsToNmtokens);
  case atNmToken:
    if (!reportDuplicateTokens(ekDuplicateEnumToken)) {
      return;
    }
    // An enumerated NMTOKEN default must be a name token and one of the listed tokens; with no
    // list, any name token fits.
    if (hasDefault && IsWarningKind(kind) &&
        (!conformsToNmtoken(value) || (!tokens.empty() && !decl.HasEnumToken(value)))) {
      Report(ekInvalidDefaultValue, &decl, nullptr, decl.DefaultValue(), valid, go);
    }
    return;
  case atCData:
    return;
  }
}

void TDtdValidationAgent::ValidateDtd(bool& valid, bool& go) {
  // Mixed element declarations come first, then notations named by entities, then each attribute
  // list; each of the three loops stops once go turns false.
  const TDtdNamedObjectMap& elements = FModel.ElementDecls();
  for (int i = 0; i < elements.Count() && go; ++i) {
    auto* decl = static_cast<TDtdElementDecl*>(elements.Item(i));
    if (decl->ContentType() == ctMixed) {
      CheckMixedDecl(*decl, valid, go);
    }
  }
  const TDtdNamedObjectMap& entities = FModel.EntityDecls();
  for (int i = 0; i < entities.Count() && go; ++i) {
    auto* decl = static_cast<TDtdEntityDecl*>(entities.Item(i));
    if (!decl->NotationName().empty() && !FModel.FindNotationDecl(decl->NotationName())) {
      Report(ekUndeclaredNotation, decl, nullptr, decl->NotationName(), valid, go);
    }
  }
  const TDtdNamedObjectMap& collections = FModel.AttListDecls();
  for (int i = 0; i < collections.Count() && go; ++i) {
    auto* collection = static_cast<TDtdAttDeclCollection*>(collections.Item(i));
    const TDtdElementDecl* element = FModel.FindElementDecl(collection->GetName());
    // Per attribute list, a second ID or a second NOTATION attribute is an error, and a NOTATION
    // attribute is not allowed on an element declared EMPTY; an undeclared element skips that last
    // test.
    bool seenId = false;
    bool seenNotation = false;
    for (int j = 0; j < collection->Count() && go; ++j) {
      TDtdAttributeDecl* decl = collection->Item(j);
      CheckAttributeDecl(*decl, valid, go);
      if (!go) {
        return;
      }
      if (decl->AttrType() == atId) {
        if (seenId) {
          Report(ekSecondIdAttribute, decl, nullptr, decl->GetName(), valid, go,
                 collection->GetName());
        }
        seenId = true;
      } else if (decl->AttrType() == atNotation) {
        if (seenNotation) {
          Report(ekSecondNotationAttribute, decl, nullptr, decl->GetName(), valid, go,
                 collection->GetName());
        } else if (element && element->ContentType() == ctEmpty) {
          Report(ekNotationOnEmptyElement, decl, nullptr, decl->GetName(), valid, go,
                 collection->GetName());
        }
        seenNotation = true;
      }
    }
  }
}

void TDtdValidationAgent::ValidateNode(TDomNode* node, TDtdEntityTreatment entityTreatment,
                                       bool& go, bool& valid) {
  TBudgetScope scope(*this);
  // Walks node's subtree with NextInSubtree; each visited node takes one grant from the budget,
  // and the walk stops once go is false.
  for (TDomNode* n = node; n && go; n = NextInSubtree(n, node)) {
    Budget()->GrantNode();
    switch (n->nodeType()) {
    case nkElement: {
      auto* element = static_cast<TDomElement*>(n);
      // attributeItems is read after CheckDeclaredAttributes, which may call AddDefault for
      // missing attributes.
      CheckDeclaredAttributes(element, valid, go);
      if (go) {
        ValidateElementContent(element, entityTreatment, go, valid);
      }
      const TDomNodeVector& attributes = element->attributeItems();
      for (size_t i = 0; i < attributes.size() && go; ++i) {
        ValidateAttribute(static_cast<TDomAttr*>(attributes[i]), entityTreatment, go, valid);
      }
      break;
    }
    case nkAttribute:
      ValidateAttribute(static_cast<TDomAttr*>(n), entityTreatment, go, valid);
      break;
    case nkEntityReference:
      ValidateEntityReference(static_cast<TDomEntityReference*>(n), valid, go);
      break;
    default:
      break;
    }
  }
}

void TDtdValidationAgent::CheckDeclaredAttributes(TDomElement* element, bool& valid, bool& go) {
  const TDtdAttDeclCollection* collection = FModel.FindAttListDecl(element->nodeName());
  for (int i = 0; collection && i < collection->Count() && go; ++i) {
    CheckDeclaredAttribute(element, *collection->Item(i), valid, go);
  }
}

void TDtdValidationAgent::CheckDeclaredAttribute(TDomElement* element, TDtdAttributeDecl& decl,
                                                 bool& valid, bool& go) {
  TDomAttr* attr = element->getAttributeNode(decl.GetName());
  // Implied attributes need nothing, and a required one only has to be present.
  switch (decl.DefaultKind()) {
  case dfImplied:
    return;
  case dfRequired:
    if (!attr) {
      Report(ekRequiredAttributeMissing, &decl, element, decl.GetName(), valid, go,
             element->nodeName());
    }
    return;
  case dfValue:
  case dfFixed:
    break;
  }
  // A present attribute with a plain default stands as it is; only a fixed one must equal its
  // default.
  if (attr && decl.DefaultKind() == dfValue) {
    return;
  }
  WideString normalizedDefault;
  TXmlErrorType kind = ekNone;
  NormalizeDefaultValue(&decl, normalizedDefault, kind);
  // A default that failed to normalize is reported here only if the declarations were not checked
  // yet, so it is not reported twice.
  if (!IsWarningKind(kind)) {
    if (FDefaultsChecked) {
      valid = false; // reported at the declaration
    } else {
      Report(kind, &decl, element, FailedPart(decl), valid, go);
    }
    return;
  }
  if (!attr) {
    AddDefault(element, decl, normalizedDefault);
    return;
  }
  WideString value;
  TXmlErrorType valueKind = ekNone;
  NormalizeAttributeValue(attr->nodeValue(), decl.AttrType(), valueKind, value);
  // The present value, normalized by the declared type, must equal the normalized default; a value
  // that fails to normalize also counts as a mismatch.
  if (!IsWarningKind(valueKind) || value != normalizedDefault) {
    Report(ekFixedValueMismatch, &decl, attr, decl.GetName(), valid, go, normalizedDefault);
  }
}

void TDtdValidationAgent::ValidateAttribute(TDomAttr* attr, TDtdEntityTreatment entityTreatment,
                                            bool& go, bool& valid) {
  TDomElement* element = attr->ownerElement();
  // An attribute without an owner element, or without a declaration, is normalized as CDATA.
  const TDtdAttributeDecl* decl =
      element ? FModel.FindAttributeDecl(element->nodeName(), attr->nodeName()) : nullptr;
  const TDtdAttrType type = decl ? decl->AttrType() : atCData;
  WideString value;
  TXmlErrorType kind = ekNone;
  NormalizeAttributeValue(attr->nodeValue(), type, kind, value);
  // The normalization error is reported before the declaration check, so an undeclared attribute
  // can get both reports.
  if (kind != ekNone && !Report(kind, const_cast<TDtdAttributeDecl*>(decl), attr,
                               FailedPart(attr->nodeValue()), valid, go)) {
    return;
  }
  if (!decl) {
    Report(ekUndeclaredAttribute, nullptr, attr, attr->nodeName(), valid, go,
           element ? std::u16string_view(element->nodeName()) : std::u16string_view());
    return;
  }
  auto* declared = const_cast<TDtdAttributeDecl*>(decl);
  // Under standalone rules, an externally declared attribute may neither take its value from a
  // default nor be changed by its type's normalization.
  if (decl->Origin() == orExternal && StandaloneRulesApply()) {
    if (!attr->specified()) {
      if (!Report(ekStandaloneDefault, declared, attr, attr->nodeName(), valid, go)) {
        return;
      }
    } else if (type != atCData && IsWarningKind(kind)) {
      // Changed by normalization: the type's normalization differs from CDATA's.
      WideString asCData;
      TXmlErrorType cdataKind = ekNone;
      NormalizeAttributeValue(attr->nodeValue(), atCData, cdataKind, asCData);
      if (asCData != value &&
          !Report(ekStandaloneNormalization, declared, attr, attr->nodeName(), valid, go)) {
        return;
      }
    }
  }
  // The type checks need a normalized value; a failing kind stops here after its report.
  if (!IsWarningKind(kind)) {
    return;
  }
  // With etReplace the attribute keeps the normalized value, escaped back into literal form;
  // setNodeValue runs only when that text differs.
  if (entityTreatment == etReplace) {
    WideString literal = Escaped(value, esAttributeLiteral);
    if (literal != attr->nodeValue()) {
      attr->setNodeValue(literal);
    }
  }
  CheckAttributeType(attr, *decl, value, go, valid);
}

void TDtdValidationAgent::CheckAttributeType(TDomAttr* attr, const TDtdAttributeDecl& decl,
                                             const WideString& value, bool& go, bool& valid) {
  auto* declared = const_cast<TDtdAttributeDecl*>(&decl);
  // A default already judged at its declaration is not reported again for each element, though
  // valid still goes false.
  const auto invalid = [&] {
    if (!attr->specified() && FDefaultsChecked) {
      valid = false; // the default's problem, reported at the declaration
      return;
    }
    Report(ekInvalidAttributeValue, declared, attr, value, valid, go);
  };
  // Reports a name that is not an unparsed entity; it does nothing once go is false, which also
  // silences later tokens inside ForEachToken.
  const auto unparsed = [&](std::u16string_view name) {
    if (go && !IsUnparsedEntity(name)) {
      Report(ekNotUnparsedEntity, declared, attr, name, valid, go);
    }
  };
  switch (decl.AttrType()) {
  case atCData:
    if (!conformsToChars(value)) {
      invalid();
    }
    return;
  case atNotation:
    // A NOTATION value is tested against the enumeration only when one exists.
    if (!decl.Enumeration().empty() && !decl.HasEnumToken(value)) {
      invalid();
    }
    return;
  case atId:
    if (!conformsToName(value)) {
      invalid();
    } else if (!FIds.Add(value, attr->ownerElement())) {
      Report(ekDuplicateId, declared, attr, value, valid, go);
    }
    return;
  case atIdRef:
    if (!conformsToName(value)) {
      return invalid();
    }
    // IDREFs are only collected here; ValidateDocument matches them against FIds after the walk.
    FIdRefs.emplace_back(value, attr);
    return;
  case atIdRefs:
    if (!conformsToNames(value)) {
      return invalid();
    }
    ForEachToken(value, [&](std::u16string_view token) { FIdRefs.emplace_back(token, attr); });
    return;
  case atEntity:
    if (!conformsToName(value)) {
      return invalid();
    }
    return unparsed(value);
  case atEntities:
    if (!conformsToNames(value)) {
      return invalid();
    }
    return ForEachToken(value, unparsed);
  case atNmToken:
    if (!conformsToNmtoken(value) || (!decl.Enumeration().empty() && !decl.HasEnumToken(value))) {
      invalid();
    }
    return;
  case atNmTokens:
    if (!conformsToNmtokens(value)) {
      invalid();
    }
    return;
  }
}

void TDtdValidationAgent::HandleEntityChildren(TDomElement* element,
                                               TDtdEntityTreatment entityTreatment, bool& go,
                                               bool& valid) {
  std::vector<TDomEntityReference*> filled;
  for (TDomNode* child = element->firstChild(); child && go;) {
    TDomNode* next = child->nextSibling();
    if (child->nodeType() != nkEntityReference) {
      child = next;
      continue;
    }
    auto* ref = static_cast<TDomEntityReference*>(child);
    const WideString name = ref->nodeName();
    TDtdEntityDecl* decl = FModel.FindEntityDecl(name);
    // With etReplace, a reference whose filling gives a warning kind is queued to be replaced by
    // its content and reported on the element, since the reference will be gone; a failing one
    // stays and is reported on itself.
    if (entityTreatment == etReplace) {
      const TXmlErrorType kind = FillReference(ref);
      // A reference that failed stays, empty.
      const bool stayed = !IsWarningKind(kind);
      if (!stayed) {
        filled.push_back(ref);
      }
      if (kind != ekNone) {
        Report(kind, decl, stayed ? static_cast<TDomNode*>(ref) : element, name, valid, go);
      }
      if (stayed) {
        // FReportedRefs keeps ValidateEntityReference from reporting these references again when
        // the walk reaches them.
        FReportedRefs.insert(ref);
      }
    } else if (!ref->hasChildNodes()) { // an enclosing reference may have filled it
      const TXmlErrorType kind = FillReference(ref);
      if (kind != ekNone) {
        Report(kind, decl, ref, name, valid, go);
        FReportedRefs.insert(ref);
      }
    }
    child = next;
  }
  if (!filled.empty()) {
    ReplaceFilledReferences(element, filled);
    // Adjacent texts become one, in one pass: a removal per text would be quadratic.
    element->mergeChildTexts();
  }
}

void TDtdValidationAgent::ReplaceFilledReferences(TDomElement* element,
                                                  const std::vector<TDomEntityReference*>& filled) {
  // The children as they will stand, and the references that give way. A splice per
  // reference would move every child behind it each time.
  std::vector<TDomNode*> children;
  size_t next = 0;
  for (TDomNode* child = element->firstChild(); child; child = child->nextSibling()) {
    // filled is in child order, so one index moving through both lists finds each queued reference
    // with a single comparison.
    if (next == filled.size() || child != filled[next]) {
      children.push_back(child); // a reference that failed stays, empty
      continue;
    }
    ++next;
    // The reference's content in document order, the references in it flattened too.
    std::vector<TDomNode*> resume;
    // resume holds the sibling to return to after each nested reference, so nested contents are
    // inlined depth first without recursion; a nested reference with no children adds nothing.
    for (TDomNode* n = child->firstChild(); n || !resume.empty();) {
      if (!n) {
        n = resume.back();
        resume.pop_back();
      } else if (n->nodeType() == nkEntityReference) {
        resume.push_back(n->nextSibling());
        n = n->firstChild();
      } else {
        children.push_back(n);
        n = n->nextSibling();
      }
    }
    // Read-only is cleared across the reference's whole subtree, so the moved nodes are no longer
    // read-only.
    for (TDomNode* n = child; n; n = NextInSubtree(n, child)) {
      n->setReadOnly(false);
    }
  }
  // The element is emptied and then refilled from children in one pass.
  while (TDomNode* last = element->lastChild()) {
    element->removeChild(last);
  }
  for (TDomNode* child : children) {
    element->appendChild(child);
  }
  // Only the emptied references of nested ones are left in them.
  for (TDomEntityReference* ref : filled) {
    ref->Free();
  }
}

void TDtdValidationAgent::MatchChildren(TDomElement* element, TDtdElementDecl& decl,
                                        const TDtdNameList& names, bool& go, bool& valid) {
  const TDtdContentModel* model = decl.ContentModel();
  if (!model) {
    // Its model could not be built: nothing can match it.
    Report(ekInvalidElementDecl, &decl, element, decl.GetName(), valid, go);
    return;
  }
  size_t index = 0;
  bool ambiguous = false;
  // index is where matching stopped: the content fits only when it matched and index reached the
  // end. For names a,b,c stopping at 2, the clue reads unexpected 'c'.
  const bool matched = model->MatchRepeated(names, index, ambiguous);
  if (ambiguous) {
    Report(ekAmbiguousContentModel, &decl, element, element->nodeName(), valid, go);
  } else if (!matched || index != names.size()) {
    const WideString clue = index < names.size() ? u"unexpected '" + WideString(names[index]) + u"'"
                                                 : WideString(u"more content expected");
    Report(ekContentMismatch, &decl, element, element->nodeName(), valid, go, clue);
  }
}

void TDtdValidationAgent::CheckContent(TDomElement* element, TDtdElementDecl& decl, bool& go,
                                       bool& valid) {
  const bool externalStandalone = decl.Origin() == orExternal && StandaloneRulesApply();
  TDtdNameList names;
  switch (decl.ContentType()) {
  case ctAny:
    return;
  case ctEmpty:
    // EMPTY allows only empty text nodes; the first other child is reported once.
    for (TDomNode* child = element->firstChild(); child; child = child->nextSibling()) {
      if (child->nodeType() != nkText || !child->nodeValue().empty()) {
        Report(ekContentInEmptyElement, &decl, element, element->nodeName(), valid, go);
        return;
      }
    }
    return;
  case ctElementContent:
    // Element content is walked through entity references, so their elements count as children and
    // their text must be ignorable white space.
    for (TDomNode* n = element->firstChild(); n && go; n = NextInContent(n, element)) {
      switch (n->nodeType()) {
      case nkElement:
        names.push_back(n->nodeName());
        break;
      case nkText: {
        const auto* text = static_cast<const TDomText*>(n);
        if (!FDocument->isWhitespaceInElementContent(text)) {
          Report(ekTextInElementContent, &decl, n, element->nodeName(), valid, go);
        } else if (externalStandalone && !text->data().empty()) {
          Report(ekStandaloneWhitespace, &decl, n, element->nodeName(), valid, go);
        }
        break;
      }
      case nkCDATASection:
        Report(ekCDataInElementContent, &decl, n, element->nodeName(), valid, go);
        break;
      default:
        break;
      }
    }
    if (go) {
      MatchChildren(element, decl, names, go, valid);
    }
    return;
  case ctMixed:
    // Mixed content collects only element names; its text needs no check.
    for (TDomNode* n = element->firstChild(); n; n = NextInContent(n, element)) {
      if (n->nodeType() == nkElement) {
        names.push_back(n->nodeName());
      }
    }
    // A model with no members is plain (#PCDATA): any child element is an error, named by the
    // first one.
    if (decl.ContentModel() && decl.ContentModel()->SubModelCount() == 0) {
      if (!names.empty()) {
        Report(ekElementInPCDataContent, &decl, element, element->nodeName(), valid, go,
               names.front());
      }
      return;
    }
    MatchChildren(element, decl, names, go, valid);
    return;
  case ctStrictMixed:
    // Nothing declares it; an element declared so cannot be checked.
    Report(ekInvalidElementDecl, &decl, element, decl.GetName(), valid, go);
    return;
  }
}

void TDtdValidationAgent::ValidateElementContent(TDomElement* element,
                                                 TDtdEntityTreatment entityTreatment, bool& go,
                                                 bool& valid) {
  TDtdElementDecl* decl = FModel.FindElementDecl(element->nodeName());
  // An undeclared element still has its entity references handled; only the content check needs
  // the declaration.
  if (!decl && !Report(ekUndeclaredElement, nullptr, element, element->nodeName(), valid, go)) {
    return;
  }
  HandleEntityChildren(element, entityTreatment, go, valid);
  if (decl && go) {
    CheckContent(element, *decl, go, valid);
  }
}

void TDtdValidationAgent::ValidateEntityReference(TDomEntityReference* entityRef, bool& valid,
                                                  bool& go) {
  if (FReportedRefs.count(entityRef) != 0) {
    return;
  }
  const WideString& name = entityRef->nodeName();
  TDtdEntityDecl* decl = FModel.FindEntityDecl(name);
  if (!decl) {
    // Under standalone rules an undeclared entity gets a different error kind.
    Report(StandaloneRulesApply() ? ekUndeclaredEntityWf : ekUndeclaredEntity, nullptr, entityRef,
           name, valid, go);
    return;
  }
  const TXmlErrorType kind = ResolveEntity(*decl);
  if (kind != ekNone && !Report(kind, decl, entityRef, name, valid, go)) {
    return;
  }
  // A failed CheckRecursion is reported as ekRecursiveEntity, whose clue Report fills from
  // FailureClue.
  if (!decl->CheckRecursion() && !Report(ekRecursiveEntity, decl, entityRef, name, valid, go)) {
    return;
  }
  // Under standalone rules, a reference to an externally declared entity is an error even when
  // everything else passed.
  if (decl->Origin() == orExternal && StandaloneRulesApply()) {
    Report(ekExternalEntityInStandalone, decl, entityRef, name, valid, go);
  }
}

} // namespace velmora
