/*
 * Writes a document in canonical form by walking its tree without recursion: Enter writes what a
 * node adds on entry and says whether to descend, and the inner loop of CanonicalForm closes
 * finished elements and climbs to the next sibling or parent until it is back at the document.
 * depth counts open elements so character data outside the root element is dropped. For plain
 * documents with a document type, AppendNotations first writes a declaration listing the declared
 * notations sorted by name.
 */
#include "xml/canonical/canonical_writer.h"

#include <algorithm>
#include <vector>

#include "dom/document.h"
#include "dom/element.h"
#include "dom/other_nodes.h"
#include "dom/xml_rules.h"
#include "xml/canonical/xml_escape.h"
#include "xml/validation/dtd_validation_agent.h"
#include "xml/validation/plain_document.h"

namespace velmora {

namespace {

void AppendStartTag(WideString& out, TDomElement* element) {
  out += u'<';
  out += element->nodeName();
  std::vector<TDomAttr*> attributes;
  for (TDomAttr* attribute = element->firstAttribute(); attribute;
       attribute = attribute->nextAttribute()) {
    attributes.push_back(attribute);
  }
  // Attributes are ordered by qualified name, compared as UTF-16 code units, and each is written
  // from its normalized value.
  std::sort(attributes.begin(), attributes.end(),
            [](const TDomAttr* a, const TDomAttr* b) { return a->nodeName() < b->nodeName(); });
  for (TDomAttr* attribute : attributes) {
    out += u' ';
    out += attribute->nodeName();
    out += u"=\"";
    AppendEscaped(out, attribute->normalizedValue(), esCanonical);
    out += u'"';
  }
  out += u'>';
}

// What a node adds when the walk enters it; whether the walk goes into its children.
bool Enter(WideString& out, TDomNode* node, bool insideRoot) {
  switch (node->nodeType()) {
  case nkElement:
    AppendStartTag(out, static_cast<TDomElement*>(node));
    return true;
  case nkText:
  case nkCDATASection:
    // depth is 0 before the root element opens and after it closes, so white space around it is
    // left out.
    if (insideRoot) {
      AppendEscaped(out, node->nodeValue(), esCanonical);
    }
    return false;
  case nkEntityReference: {
    const char16_t predefined = predefinedEntityChar(node->nodeName());
    // A predefined entity reference is written as its character, escaped again, so an amp
    // reference comes out as "&amp;".
    if (predefined != 0) {
      AppendEscaped(out, std::u16string_view(&predefined, 1), esCanonical);
      return false;
    }
    return true; // its replacement text, as far as it is known
  }
  case nkProcessingInstruction:
    out += u"<?";
    out += node->nodeName();
    // The space is written even for an empty value, giving "<?target ?>".
    out += u' ';
    out += node->nodeValue();
    out += u"?>";
    return false;
  case nkDocument:
    return true;
  // Every other node kind, comments among them, adds nothing and is not entered.
  default:
    return false;
  }
}

// The notations a DOM Level 1 document declares, by name, in a document type declaration
// of their own (the second canonical form of the conformance suite).
void AppendNotations(WideString& out, TDomCustomDocument* document) {
  const TDomNode* doctype = document->doctype();
  if (document->flavor() != dfPlain || !doctype) {
    return;
  }
  const TDtdNamedObjectMap& map =
      static_cast<TDomDocument*>(document)->validationAgent().DtdModel().NotationDecls();
  std::vector<const TDtdNotationDecl*> notations;
  for (int i = 0; i < map.Count(); ++i) {
    notations.push_back(static_cast<const TDtdNotationDecl*>(map.Item(i)));
  }
  if (notations.empty()) {
    return;
  }
  std::sort(notations.begin(), notations.end(),
            [](const TDtdNotationDecl* a, const TDtdNotationDecl* b) {
              return a->GetName() < b->GetName();
            });
  out += u"<!DOCTYPE " + doctype->nodeName() + u" [\n";
  for (const TDtdNotationDecl* notation : notations) {
    out += u"<!NOTATION " + notation->GetName();
    if (!notation->PublicId().empty()) {
      // Public identifiers compare with their white space normalized.
      out += u" PUBLIC '" + collapseWhiteSpace(notation->PublicId()) + u"'";
      if (!notation->SystemId().empty()) {
        out += u" '" + notation->SystemId() + u"'";
      }
    } else {
      out += u" SYSTEM '" + notation->SystemId() + u"'";
    }
    out += u">\n";
  }
  out += u"]>\n";
}

} // namespace

NarrowString CanonicalForm(TDomCustomDocument* document) {
  WideString out;
  AppendNotations(out, document);
  TDomNode* current = document;
  int depth = 0; // elements open
  for (;;) {
    const bool children = Enter(out, current, depth > 0);
    if (current->nodeType() == nkElement) {
      ++depth;
    }
    if (children && current->hasTreeChildren()) {
      current = static_cast<TDomNode*>(current->firstTreeChild());
      continue;
    }
    for (;;) {
      // Every element reaching this loop is closed here, whether it had no children or the walk
      // just climbed back from its last child, so an empty element gets both tags.
      if (current->nodeType() == nkElement) {
        --depth;
        out += u"</";
        out += current->nodeName();
        out += u'>';
      }
      // Coming back to the document is the only way out of both loops.
      if (current == document) {
        return WideToUtf8(out);
      }
      if (TCustomOwnedNode* next = current->nextTreeSibling()) {
        current = static_cast<TDomNode*>(next);
        break;
      }
      // No sibling left: climb to the parent, which the next pass closes if it is an element.
      current = static_cast<TDomNode*>(current->treeParent());
    }
  }
}

} // namespace velmora
