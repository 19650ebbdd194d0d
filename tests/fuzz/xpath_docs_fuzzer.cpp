// XPath on generated documents. The first byte says how many of the following bytes build
// the document (a small tree of elements, attributes, namespace declarations, texts,
// comments, processing instructions and CDATA sections, loaded through the document
// service); the rest is an expression, evaluated from the document and from one of its
// elements. A node-set result lists nodes of the document (namespace nodes: of its
// elements) in document order, or in reverse document order for a reverse axis, each once.

#include <map>

#include "docservice/document_service.h"
#include "dom/document.h"
#include "dom/element.h"
#include "dom/node_lists.h"
#include "tests/fuzz/fuzz_support.h"
#include "xpath/xpath_document.h"
#include "xpath/xpath_expression.h"
#include "xpath/xpath_namespace.h"

namespace velmora::fuzz {
namespace {

// A node of the generated tree, before it becomes text.
struct TGenNode {
  enum TKind { gkElement, gkText, gkComment, gkPi, gkCData } Kind = gkElement;
  std::string Name; // element name or PI target; text of the others
  std::vector<std::pair<std::string, std::string>> Attributes;
  std::vector<TGenNode> Children;
};

const char* const kElementNames[] = {"a", "b", "c", "p:a", "q:b", "p:c", "d", "Folder"};
const char* const kAttributeNames[] = {"id", "n", "p:x", "xml:lang", "q:n", "name", "x", "p:id"};
const char* const kValues[] = {"1", "x", "de", " 2 ", "a b", "", "&amp;", "3.5"};
const char* const kTexts[] = {"x", " ", "1", "2.5", "t&amp;u", "\n  ", "Contacts", "-0"};

// Pick one of a table by a byte.
template <size_t N> const char* Pick(const char* const (&table)[N], uint8_t byte) {
  return table[byte % N];
}

void AddAttribute(TGenNode& element, std::string name, std::string value) {
  for (const auto& attribute : element.Attributes) {
    if (attribute.first == name) {
      return;
    }
  }
  element.Attributes.emplace_back(std::move(name), std::move(value));
}

// The tree the program bytes describe: each byte is a step, its low three bits the kind of
// step and the rest which name or text it takes.
TGenNode Generate(std::string_view program) {
  TGenNode root;
  root.Name = "r";
  root.Attributes = {{"xmlns:p", "urn:p"}, {"xmlns:q", "urn:q"}};
  std::vector<TGenNode*> open{&root};
  for (const char c : program) {
    const auto byte = static_cast<uint8_t>(c);
    const uint8_t choice = byte >> 3;
    TGenNode& current = *open.back();
    switch (byte & 7) {
    case 0:
      if (open.size() < 12) {
        current.Children.push_back({TGenNode::gkElement, Pick(kElementNames, choice), {}, {}});
        open.push_back(&current.Children.back());
      }
      break;
    case 1:
      if (open.size() > 1) {
        open.pop_back();
      }
      break;
    case 2:
      current.Children.push_back({TGenNode::gkText, Pick(kTexts, choice), {}, {}});
      break;
    case 3:
      AddAttribute(current, Pick(kAttributeNames, choice), Pick(kValues, choice >> 3));
      break;
    case 4:
      current.Children.push_back({TGenNode::gkComment, Pick(kTexts, choice), {}, {}});
      break;
    case 5:
      current.Children.push_back({TGenNode::gkPi, choice & 1 ? "t" : "app", {}, {}});
      break;
    case 6:
      current.Children.push_back({TGenNode::gkCData, choice & 1 ? "<x>" : "y", {}, {}});
      break;
    case 7:
      AddAttribute(current, choice & 1 ? "xmlns" : "xmlns:r", choice & 2 ? "urn:d" : "urn:r");
      break;
    }
  }
  return root;
}

// The tree as XML text, without recursion.
NarrowString Serialize(const TGenNode& root) {
  NarrowString text = "<?xml version='1.0'?>";
  struct TStep {
    const TGenNode* Node;
    bool Closing;
  };
  std::vector<TStep> steps{{&root, false}};
  while (!steps.empty()) {
    const TStep step = steps.back();
    steps.pop_back();
    const TGenNode& node = *step.Node;
    if (step.Closing) {
      text += "</" + node.Name + ">";
      continue;
    }
    switch (node.Kind) {
    case TGenNode::gkElement:
      text += "<" + node.Name;
      for (const auto& [name, value] : node.Attributes) {
        text += " " + name + "='" + value + "'";
      }
      text += ">";
      steps.push_back({&node, true});
      for (auto child = node.Children.rbegin(); child != node.Children.rend(); ++child) {
        steps.push_back({&*child, false});
      }
      break;
    case TGenNode::gkText:
      text += node.Name;
      break;
    case TGenNode::gkComment:
      text += "<!--" + node.Name + "-->";
      break;
    case TGenNode::gkPi:
      text += "<?" + node.Name + " data?>";
      break;
    case TGenNode::gkCData:
      text += "<![CDATA[" + node.Name + "]]>";
      break;
    }
  }
  return text;
}

// Where a node stands in document order: its place in a walk of the tree, then 1 for a
// namespace node of an element, 1 + the position for an attribute, 0 for the others (the
// element itself first).
using TOrderKey = std::pair<int64_t, int64_t>;

class TDocumentPlaces {
public:
  explicit TDocumentPlaces(TDomDocumentXPath* document) {
    int64_t place = 0;
    for (TDomNode* node = document; node; node = NextInSubtree(node, document)) {
      FPlaces[node] = {place, 0};
      if (IsElementNode(node)) {
        int64_t position = 2;
        for (TDomAttr* attribute = static_cast<TDomElement*>(node)->firstAttribute(); attribute;
             attribute = attribute->nextAttribute()) {
          FPlaces[attribute] = {place, position++};
        }
        FElements.push_back(node);
      }
      ++place;
    }
  }

  // The key of a node of a result; breaks the run when the node is not the document's.
  TOrderKey KeyOf(const TDomNode* node) const {
    if (node->nodeType() == nkXPathNamespace) {
      const TDomNode* element = static_cast<const TDomXPathNamespace*>(node)->ownerElement();
      const auto found = FPlaces.find(element);
      if (found == FPlaces.end() || !IsElementNode(element)) {
        Broken("a namespace node of a result belongs to an element of the document");
      }
      return {found->second.first, 1};
    }
    const auto found = FPlaces.find(node);
    if (found == FPlaces.end()) {
      Broken("the nodes of a result belong to the document");
    }
    return found->second;
  }

  TDomNode* Element(uint8_t choice) const { return FElements[choice % FElements.size()]; }

private:
  std::map<const TDomNode*, TOrderKey> FPlaces;
  std::vector<TDomNode*> FElements;
};

void CheckResult(const TXPathExpression& query, const TDocumentPlaces& places) {
  const bool reverse = query.ResultAxisType() == atReverse;
  TOrderKey last{};
  const TDomNode* lastNode = nullptr;
  for (int i = 0; i < query.ResultLength(); ++i) {
    const TDomNode* node = query.ResultNode(i);
    if (!node) {
      Broken("every index below the result's length gives a node");
    }
    const TOrderKey key = places.KeyOf(node);
    if (lastNode) {
      const bool namespaces =
          node->nodeType() == nkXPathNamespace && lastNode->nodeType() == nkXPathNamespace;
      if (key == last && !(namespaces && node->prefix() != lastNode->prefix())) {
        Broken("a result lists each node once");
      }
      if (reverse ? last < key : key < last) {
        Broken("a result lists its nodes in document order");
      }
    }
    last = key;
    lastNode = node;
  }
}

void Evaluate(TXPathExpression& query, TDomNode* context, const TDocumentPlaces& places) {
  query.SetContextNode(context);
  if (query.Evaluate()) {
    CheckResult(query, places);
  }
}

} // namespace
} // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  using namespace velmora::fuzz;
  if (size < 2) {
    return 0;
  }
  static TOwned<TvxDomImplementation> service(new TvxDomImplementation);
  static TOwned<TXPathExpression> query(new TXPathExpression);
  const size_t programSize = std::min<size_t>(data[0], size - 2);
  const std::string_view program = AsText(data + 2, programSize);
  const std::string_view expression = AsText(data + 2 + programSize, size - 2 - programSize);
  TDomDocumentXPath* document = nullptr;
  try {
    document = service->LoadFromText(Serialize(Generate(program)), ptXml);
    const TDocumentPlaces places(document);
    query->SetExpression(NarrowToWide(expression));
    Evaluate(*query, document, places);
    Evaluate(*query, places.Element(data[1]), places);
  } catch (const Exception&) {
    // A clear failure of the library is a sound answer to hostile input.
  }
  // The result refers to the document: it goes first.
  query->SetExpression(WideString());
  query->SetContextNode(nullptr);
  query->Evaluate();
  if (document) {
    document->Free();
  }
  if (service->documents()->length() != 0) {
    Broken("a load keeps nothing but the document it hands out");
  }
  return 0;
}
