// DOM edits: the bytes are a program of node creations, tree edits (append, insert,
// replace, remove, split, normalize, free) and attribute edits (set, set a node, remove,
// prefix changes) on a small namespace-aware document, each run on the DOM and on a plain
// model of the tree beside it. The model refuses what the DOM must refuse, with the same
// kind of failure; after every step parents, children, siblings, positions, attributes,
// names, texts and document order agree, and a tree walker and a node iterator that stay
// open through the edits stand on live nodes.

#include <algorithm>
#include <functional>
#include <map>
#include <typeinfo>

#include "dom/document.h"
#include "dom/dom_exceptions.h"
#include "dom/element.h"
#include "dom/node_lists.h"
#include "dom/other_nodes.h"
#include "dom/traversal.h"
#include "dom/xml_rules.h"
#include "tests/fuzz/fuzz_support.h"

namespace velmora::fuzz {
namespace {

// How an edit was refused: the DOM's exception classes that edits raise.
enum TRefusal : uint8_t {
  // Zero, so a TRefusal tests as false when nothing was refused; the `if (const TRefusal refusal =
  // ...)` lines depend on this.
  rfNone,
  rfHierarchy,
  rfNotFound,
  rfNamespace,
  rfInvalidCharacter,
  rfInuse,
  rfIndexSize,
  rfOther,
};

// The first of these exception classes that the failure matches decides the refusal. Any other
// Exception gives rfOther, which no model edit ever throws, so such a DOM failure always counts as
// a mismatch in Both.
TRefusal RefusalOf(const Exception& failure) {
  if (dynamic_cast<const EHierarchy_Request_Err*>(&failure)) {
    return rfHierarchy;
  }
  if (dynamic_cast<const ENot_Found_Err*>(&failure)) {
    return rfNotFound;
  }
  if (dynamic_cast<const ENamespace_Err*>(&failure)) {
    return rfNamespace;
  }
  if (dynamic_cast<const EInvalid_Character_Err*>(&failure)) {
    return rfInvalidCharacter;
  }
  if (dynamic_cast<const EInuse_Err*>(&failure)) {
    return rfInuse;
  }
  if (dynamic_cast<const EIndex_Size_Err*>(&failure)) {
    return rfIndexSize;
  }
  return rfOther;
}

// A refused edit, in the model.
struct TRefused {
  // Thrown only by the model's edits. It is not an Exception, so Both can tell the model's refusal
  // apart from the DOM's.
  TRefusal Refusal;
};

// Chosen by one byte modulo 5. Index 0 is the empty namespace, which the model refuses with any
// prefix.
const WideString kUris[] = {u"", u"urn:p", u"urn:q", XmlNamespaceURI, XmlnsNamespaceURI};
// Valid names mixed with names the model must refuse. For example, "p:b:c" splits at its first
// colon into prefix "p" and local part "b:c".
const WideString kQualifiedNames[] = {u"a",       u"p:a",    u"q:b",  u"xmlns", u"xmlns:p",
                                      u"xml:lang", u"b",      u":x",   u"p:",    u"1a",
                                      u"xml:a",    u"xmlns:", u"p:b:c"};
// For setPrefix: an empty prefix, valid prefixes, the two reserved ones, and "a:b" and "1", which
// ModelSetPrefix sorts into namespace and invalid-character refusals.
const WideString kPrefixes[] = {u"", u"p", u"q", u"xml", u"xmlns", u"a:b", u"1"};
// Lengths 0, 1, 2, 2 and 7. splitText offsets run from -1 to 6, so a split can be in range for
// "abc def" and out of range for "".
const WideString kTexts[] = {u"", u"x", u"yz", u"\u00e4\u00f6", u"abc def"};

// The model of one DOM node. Ids are indexes into FNodes, and -1 stands for no node.
struct TModelNode {
  explicit TModelNode(TDomNodeType kind, TDomNode* dom = nullptr) : Kind(kind), Dom(dom) {}

  TDomNodeType Kind;
  TDomNode* Dom;
  // Cleared by Kill. Dead entries stay in FNodes so that ids stay stable; Live and CheckAll skip
  // them.
  bool Alive = true;
  // The id of the parent among children, or -1. It stays -1 for attributes, which use OwnerElement
  // instead.
  int Parent = -1;
  std::vector<int> Children;
  std::vector<int> Attributes; // an element's, in map order
  int OwnerElement = -1;       // an attribute's
  // Data is the text of character data or the value of an attribute.
  WideString Uri, Prefix, Local, Data;
};

// The qualified name split at its first colon; the refusal of a name that does not split
// into NCNames.
TRefusal SplitName(const WideString& name, WideString& prefix, WideString& local) {
  // Example: "p:b:c" gives prefix "p" and local part "b:c". That part is not an NCName, so the
  // result depends on whether the whole name passes conformsToName.
  const size_t colon = name.find(u':');
  prefix = colon == WideString::npos ? WideString() : name.substr(0, colon);
  local = colon == WideString::npos ? name : name.substr(colon + 1);
  if ((colon != WideString::npos && !conformsToNCName(prefix)) || !conformsToNCName(local)) {
    // A name that is a Name but does not split into NCNames is a namespace error. A name that is
    // not even a Name is an invalid character.
    return conformsToName(name) ? rfNamespace : rfInvalidCharacter;
  }
  return rfNone;
}

// The namespace checks of a new name: elements, or attributes with their xmlns rules.
TRefusal NameRefusal(const WideString& name, const WideString& uri, bool attribute,
                     WideString& prefix, WideString& local) {
  // The checks run in this order, and the first failing one decides. Element "xmlns:p" in urn:p
  // passes, since the xmlns rule applies only to attributes, while attribute "xmlns:p" in urn:p
  // fails at the next check.
  if (const TRefusal refusal = SplitName(name, prefix, local)) {
    return refusal;
  }
  // Both the bare attribute name "xmlns" and the prefix "xmlns" require the xmlns namespace URI.
  if (attribute && (prefix == u"xmlns" || name == u"xmlns") && uri != XmlnsNamespaceURI) {
    return rfNamespace;
  }
  // A prefix needs a namespace, so "p:a" with the empty URI is refused.
  if (!prefix.empty() && uri.empty()) {
    return rfNamespace;
  }
  if (prefix == u"xml" && uri != XmlNamespaceURI) {
    return rfNamespace;
  }
  return rfNone;
}

// Holds one DOM document, the model of every node created in it, and a walker and an iterator kept
// open through all edits.
class TDomEdits {
public:
  // Id 0 is the document and id 1 is the root element p:r in urn:p. Step case 9 keeps id 1 alive,
  // so Live is never empty.
  TDomEdits() {
    FNodes.emplace_back(nkDocument, FDocument.get());
    TModelNode root(nkElement, new TDomElement(FDocument.get(), u"urn:p", u"p:r"));
    // The model's links for the root are set by hand to match this append.
    FDocument->appendChild(root.Dom);
    root.Parent = 0;
    root.Uri = u"urn:p";
    root.Prefix = u"p";
    root.Local = u"r";
    const int rootId = Add(std::move(root));
    FNodes[0].Children.push_back(rootId);
    // Both are rooted at the document. They are created after the root, and CheckAll checks their
    // positions after every step.
    FWalker = FDocument->createTreeWalker(FDocument.get(), 0xFFFF, nullptr, true);
    FIterator = FDocument->createNodeIterator(FDocument.get(), 0xFFFF, nullptr, true);
  }

  // The model is checked once before any step and again after each step. A step takes its opcode
  // byte plus the bytes its picks consume.
  void Run(const uint8_t* data, size_t size) {
    FData = data;
    FSize = size;
    CheckAll();
    while (FPosition < FSize) {
      Step(Next());
      CheckAll();
    }
  }

private:
  using TDocumentPtr = std::unique_ptr<TDomDocumentNS, std::function<void(TDomDocumentNS*)>>;

  // Returns 0 once the input is used up, so a step started on the last byte still picks its
  // operands.
  uint8_t Next() { return FPosition < FSize ? FData[FPosition++] : 0; }
  template <size_t N> const WideString& Pick(const WideString (&table)[N]) {
    // Example: byte 7 over the five URIs picks index 2, "urn:q".
    return table[Next() % N];
  }
  int Add(TModelNode node) {
    FNodes.push_back(std::move(node));
    return static_cast<int>(FNodes.size()) - 1;
  }
  // Starts at 1, so the document itself is never picked for an edit.
  std::vector<int> Live() const {
    std::vector<int> live;
    for (size_t i = 1; i < FNodes.size(); ++i) {
      if (FNodes[i].Alive) {
        live.push_back(static_cast<int>(i));
      }
    }
    return live;
  }
  // A live node other than the document, or -1 (none) when orNone and the byte says so.
  int PickNode(bool orNone = false) {
    const std::vector<int> live = Live();
    // Node 1 is always alive, so the divisor is never zero. Example: with 3 live nodes and orNone,
    // byte 3 gives choice 3, which maps to -1.
    const size_t choice = Next() % (live.size() + (orNone ? 1 : 0));
    return choice < live.size() ? live[choice] : -1;
  }
  TModelNode& M(int id) { return FNodes[id]; }

  // Runs edit on the DOM and model on the model (which throws TRefused for what it
  // refuses): both refuse alike, or both do the edit.
  void Both(const char* what, const std::function<void()>& edit,
            const std::function<void()>& model) {
    // The model runs first and records what it refuses. Then the DOM runs, and only exceptions
    // derived from Exception count as its refusal.
    TRefusal expected = rfNone;
    try {
      model();
    } catch (const TRefused& refused) {
      expected = refused.Refusal;
    }
    TRefusal actual = rfNone;
    try {
      edit();
    } catch (const Exception& failure) {
      actual = RefusalOf(failure);
    }
    // The message gives both refusals as their enum numbers; for example, rfHierarchy is 1.
    if (actual != expected) {
      Broken("the DOM refuses an edit as the model does",
             NarrowString(what) + ": DOM " + std::to_string(actual) + ", model " +
                 std::to_string(expected));
    }
  }

  static bool HoldsChildren(TDomNodeType kind) {
    return kind == nkElement || kind == nkDocumentFragment || kind == nkDocument;
  }
  bool IsAncestorOrSelf(int node, int of) const {
    // Walks up from `of` through Parent links. Attributes have no Parent, so the walk from an
    // attribute stops at the attribute itself.
    for (int at = of; at != -1; at = FNodes[at].Parent) {
      if (at == node) {
        return true;
      }
    }
    return false;
  }
  void CheckChildKind(int parent, int child) {
    const TDomNodeType kind = M(child).Kind;
    // Only elements and fragments take children in the model. Attributes and documents never
    // become children.
    const bool allowed = HoldsChildren(M(parent).Kind) && M(parent).Kind != nkDocument &&
                         kind != nkAttribute && kind != nkDocument;
    if (!allowed) {
      throw TRefused{rfHierarchy};
    }
  }
  void CheckInsertable(int parent, int child) {
    // Refuses a cycle. Example: appending root 1 to its own child element e walks up from e,
    // reaches 1, and is refused.
    if (IsAncestorOrSelf(child, parent)) {
      throw TRefused{rfHierarchy};
    }
  }
  void CheckIsChild(int parent, int child) {
    // -1 also counts as not found.
    if (child == -1 || M(child).Parent != parent) {
      throw TRefused{rfNotFound};
    }
  }
  void Unlink(int child) {
    // Does nothing for a node without a parent.
    if (const int parent = M(child).Parent; parent != -1) {
      auto& siblings = M(parent).Children;
      siblings.erase(std::find(siblings.begin(), siblings.end(), child));
      M(child).Parent = -1;
    }
  }
  void Link(int parent, int child, int ref) {
    // Unlinking first lets a node move within its own parent. A ref of -1 appends the child at the
    // end.
    Unlink(child);
    auto& children = M(parent).Children;
    children.insert(ref == -1 ? children.end() : std::find(children.begin(), children.end(), ref),
                    child);
    M(child).Parent = parent;
  }

  // The model's side of the tree edits, each with the DOM's checks in their order.
  void ModelInsert(int parent, int child, int ref) {
    // For a fragment, each child moves on its own through the full checks. The loop always takes
    // the front child because Link removes it from the fragment.
    CheckChildKind(parent, child);
    if (M(child).Kind != nkDocumentFragment) {
      CheckInsertable(parent, child);
      if (child == ref) {
        throw TRefused{rfHierarchy};
      }
      if (ref != -1) {
        CheckIsChild(parent, ref);
      }
      Link(parent, child, ref);
      return;
    }
    // A fragment used as its own ref or parent is refused before any child moves.
    if (child == ref || child == parent) {
      throw TRefused{rfHierarchy};
    }
    while (!M(child).Children.empty()) {
      ModelInsert(parent, M(child).Children.front(), ref);
    }
  }
  void ModelAppend(int parent, int child) {
    // A fragment's children go through only the cycle check here, unlike in ModelInsert.
    CheckChildKind(parent, child);
    if (M(child).Kind != nkDocumentFragment) {
      CheckInsertable(parent, child);
      Link(parent, child, -1);
      return;
    }
    if (child == parent) {
      throw TRefused{rfHierarchy};
    }
    while (!M(child).Children.empty()) {
      const int first = M(child).Children.front();
      CheckInsertable(parent, first);
      Link(parent, first, -1);
    }
  }
  void ModelReplace(int parent, int newChild, int oldChild) {
    CheckChildKind(parent, newChild);
    // Example: fragment [a,b,c] replacing x in [w,x,y]. First c replaces x, giving [w,c,y]; then a
    // and b are inserted before c, giving [w,a,b,c,y].
    if (M(newChild).Kind == nkDocumentFragment) {
      CheckIsChild(parent, oldChild);
      if (newChild == parent) {
        throw TRefused{rfHierarchy};
      }
      // An empty fragment simply removes oldChild.
      if (M(newChild).Children.empty()) {
        ModelRemove(parent, oldChild);
        return;
      }
      const int last = M(newChild).Children.back();
      ModelReplace(parent, last, oldChild);
      while (!M(newChild).Children.empty()) {
        ModelInsert(parent, M(newChild).Children.front(), last);
      }
      return;
    }
    CheckInsertable(parent, newChild);
    CheckIsChild(parent, oldChild);
    // Replacing a child with itself changes nothing.
    if (newChild == oldChild) {
      return;
    }
    // newChild is unlinked before oldChild's next sibling is read. Example: in [x,n,y], replacing
    // x with n gives [x,y], next y, then [n,y].
    Unlink(newChild);
    const auto& siblings = M(parent).Children;
    const auto at = std::find(siblings.begin(), siblings.end(), oldChild) + 1;
    const int next = at == siblings.end() ? -1 : *at;
    Unlink(oldChild);
    Link(parent, newChild, next);
  }
  void ModelRemove(int parent, int child) {
    CheckIsChild(parent, child);
    Unlink(child);
  }
  void Kill(int root) {
    // Marks the subtree and its attributes dead without unlinking them. It uses an explicit stack,
    // not recursion.
    std::vector<int> stack{root};
    while (!stack.empty()) {
      const int id = stack.back();
      stack.pop_back();
      M(id).Alive = false;
      for (int child : M(id).Children) {
        stack.push_back(child);
      }
      for (int attribute : M(id).Attributes) {
        stack.push_back(attribute);
      }
    }
  }
  void ModelFree(int node) {
    // An attribute leaves its element first. Then the node leaves its parent and its whole subtree
    // dies, matching the DOM Free called just before.
    if (M(node).Kind == nkAttribute) {
      DetachAttribute(node);
    }
    Unlink(node);
    Kill(node);
  }
  // Merges runs of texts among an element's children; normalizes the rest.
  void ModelNormalize(int node) {
    // Only text nodes that are children of an element merge. CDATA sections and empty texts stay
    // as they are. Example: [t"x", t"yz", comment] becomes [t"xyz", comment], and the second text
    // dies.
    std::vector<int> stack{node};
    while (!stack.empty()) {
      const int id = stack.back();
      stack.pop_back();
      std::vector<int> kept;
      for (int child : M(id).Children) {
        if (M(id).Kind == nkElement && M(child).Kind == nkText && !kept.empty() &&
            M(kept.back()).Kind == nkText) {
          M(kept.back()).Data += M(child).Data;
          M(child).Parent = -1;
          Kill(child);
          continue;
        }
        kept.push_back(child);
        stack.push_back(child);
      }
      M(id).Children = kept;
    }
  }

  // The attribute of element with namespace and local name, or -1.
  int FindAttribute(int element, const WideString& uri, const WideString& local) {
    // Matches the namespace URI and local name only; the prefix is ignored.
    for (int attribute : M(element).Attributes) {
      if (M(attribute).Uri == uri && M(attribute).Local == local) {
        return attribute;
      }
    }
    return -1;
  }
  void DetachAttribute(int attribute) {
    // Does nothing for an attribute that has no owner.
    if (const int element = M(attribute).OwnerElement; element != -1) {
      auto& attributes = M(element).Attributes;
      attributes.erase(std::find(attributes.begin(), attributes.end(), attribute));
      M(attribute).OwnerElement = -1;
    }
  }
  void ModelSetPrefix(int node, const WideString& prefix) {
    // A prefix that is not a Name is an invalid character. A Name that breaks a namespace rule,
    // such as "a:b", is a namespace error. A node with no namespace refuses every prefix.
    if (!conformsToName(prefix)) {
      throw TRefused{rfInvalidCharacter};
    }
    TModelNode& model = M(node);
    const bool attribute = model.Kind == nkAttribute;
    if (!conformsToNCName(prefix) || model.Uri.empty() ||
        (prefix == u"xml" && model.Uri != XmlNamespaceURI) ||
        (attribute && prefix == u"xmlns" && model.Uri != XmlnsNamespaceURI) ||
        (attribute && model.Prefix.empty() && model.Local == u"xmlns")) {
      throw TRefused{rfNamespace};
    }
    model.Prefix = prefix;
  }

  void Step(uint8_t op) {
    // The low four bits choose the edit, and some edits reuse the high four bits (op >> 4) as a
    // sub-choice.
    switch (op % 16) {
    case 0:
      CreateElement();
      break;
    case 1:
      CreateCharacterData(op);
      break;
    case 2:
      CreateAttribute();
      break;
    case 3: {
      // The two picks are independent, so a node can be appended to itself, which the model
      // refuses as a cycle.
      const int parent = PickNode(), child = PickNode();
      Both(
          "appendChild", [&] { M(parent).Dom->appendChild(M(child).Dom); },
          [&] { ModelAppend(parent, child); });
      break;
    }
    case 4: {
      // A ref of none becomes nullptr, so the DOM appends the child.
      const int parent = PickNode(), child = PickNode(), ref = PickNode(true);
      Both(
          "insertBefore",
          [&] { M(parent).Dom->insertBefore(M(child).Dom, ref == -1 ? nullptr : M(ref).Dom); },
          [&] { ModelInsert(parent, child, ref); });
      break;
    }
    case 5: {
      const int parent = PickNode(), newChild = PickNode(), oldChild = PickNode();
      Both(
          "replaceChild", [&] { M(parent).Dom->replaceChild(M(newChild).Dom, M(oldChild).Dom); },
          [&] { ModelReplace(parent, newChild, oldChild); });
      break;
    }
    case 6: {
      const int parent = PickNode(), child = PickNode();
      Both(
          "removeChild", [&] { M(parent).Dom->removeChild(M(child).Dom); },
          [&] { ModelRemove(parent, child); });
      break;
    }
    case 7:
      SplitText();
      break;
    case 8: {
      const int node = PickNode();
      Both(
          "normalize", [&] { M(node).Dom->normalize(); }, [&] { ModelNormalize(node); });
      break;
    }
    case 9: {
      // The first element stays, so that there is always a node to pick.
      const int node = PickNode();
      // The root may have been moved under a detached element, so every ancestor of node 1 is kept
      // as well.
      if (IsAncestorOrSelf(node, 1)) {
        break;
      }
      // The DOM node is freed first; the model then mirrors the free and does not go through Both.
      M(node).Dom->Free();
      ModelFree(node);
      break;
    }
    case 10:
      SetAttributeNS();
      break;
    case 11:
      SetAttributeNode(op);
      break;
    case 12:
      RemoveAttribute(op);
      break;
    case 13:
      SetPrefix();
      break;
    case 14:
    case 15:
      Traverse(op);
      break;
    }
  }

  // Creations stop at 48 live nodes. Their picks are made before this check, so later bytes keep
  // the same meaning.
  bool Full() const { return Live().size() >= 48; }

  void CreateElement() {
    CreateNamed(nkElement, "new element", [this](const WideString& uri, const WideString& name) {
      return new TDomElement(FDocument.get(), uri, name);
    });
  }

  // A new element or attribute with a name and namespace picked from the tables; the model
  // refuses the names the DOM must refuse.
  template <class TMake> void CreateNamed(TDomNodeType kind, const char* what, TMake make) {
    // The URI and name bytes are consumed even when Full stops the creation.
    const WideString& uri = Pick(kUris);
    const WideString& name = Pick(kQualifiedNames);
    if (Full()) {
      return;
    }
    TModelNode node(kind);
    TDomNode* made = nullptr;
    Both(
        what, [&] { made = make(uri, name); },
        [&] {
          // The model only derives the prefix and local part into node; it creates nothing.
          if (const TRefusal refusal =
                  NameRefusal(name, uri, kind == nkAttribute, node.Prefix, node.Local)) {
            throw TRefused{refusal};
          }
        });
    // A node is added only when the DOM made it. It starts detached, with Parent -1.
    if (made) {
      node.Dom = made;
      node.Uri = uri;
      Add(std::move(node));
    }
  }

  void CreateCharacterData(uint8_t op) {
    const WideString& data = Pick(kTexts);
    if (Full()) {
      return;
    }
    TModelNode node(nkText);
    // The high bits choose: 0 text, 1 CDATA section, 2 comment, 3 fragment. Example: op 0x11 makes
    // a CDATA section.
    switch ((op >> 4) % 4) {
    case 0:
      node.Dom = new TDomText(FDocument.get(), data);
      break;
    case 1:
      node = TModelNode(nkCDATASection, new TDomCDATASection(FDocument.get(), data));
      break;
    case 2:
      node = TModelNode(nkComment, new TDomComment(FDocument.get(), data));
      break;
    default:
      // A fragment takes no data, although its text byte was already consumed.
      Add(TModelNode(nkDocumentFragment, new TDomDocumentFragment(FDocument.get())));
      return;
    }
    node.Data = data;
    Add(std::move(node));
  }

  void CreateAttribute() {
    CreateNamed(nkAttribute, "new attribute", [this](const WideString& uri, const WideString& name) {
      return new TDomAttr(FDocument.get(), true, name, uri);
    });
  }

  void SplitText() {
    const int node = PickNode();
    // Offsets run from -1 to 7 minus 1, that is -1 to 6. The model accepts 0 up to the length, so
    // "yz" at offset 2 leaves "yz" and an empty new node.
    const int offset = static_cast<int>(Next() % 8) - 1;
    const TDomNodeType kind = M(node).Kind;
    if (kind != nkText && kind != nkCDATASection) {
      return;
    }
    TDomText* made = nullptr;
    Both(
        "splitText", [&] { made = static_cast<TDomText*>(M(node).Dom)->splitText(offset); },
        [&] {
          if (offset < 0 || offset > static_cast<int>(M(node).Data.size())) {
            throw TRefused{rfIndexSize};
          }
        });
    if (!made) {
      return;
    }
    // The new node is recorded as text.
    TModelNode second(nkText, made);
    second.Data = M(node).Data.substr(offset);
    M(node).Data.resize(offset);
    const int id = Add(std::move(second));
    // When the split node has a parent, the new node goes right after it. Otherwise the new node
    // stays detached.
    if (const int parent = M(node).Parent; parent != -1) {
      const auto& siblings = M(parent).Children;
      const auto at = std::find(siblings.begin(), siblings.end(), node) + 1;
      Link(parent, id, at == siblings.end() ? -1 : *at);
    }
  }

  // An element, or -1 when the picked node is none.
  int PickElement() {
    const int node = PickNode();
    // The pick is always consumed. Any non-element gives -1.
    return M(node).Kind == nkElement ? node : -1;
  }
  // These casts trust that the caller checked the kind.
  TDomElement* ElementOf(int id) { return static_cast<TDomElement*>(M(id).Dom); }
  TDomAttr* AttrOf(int id) { return static_cast<TDomAttr*>(M(id).Dom); }

  void SetAttributeNS() {
    // All four picks are consumed before the early return.
    const int element = PickElement();
    const WideString& uri = Pick(kUris);
    const WideString& name = Pick(kQualifiedNames);
    const WideString& value = Pick(kTexts);
    if (element == -1 || Full()) {
      return;
    }
    TDomAttr* made = nullptr;
    TModelNode node(nkAttribute);
    int existing = -1;
    Both(
        ("setAttributeNS " + WideToNarrow(uri + u" " + name)).c_str(), [&] { made = ElementOf(element)->setAttributeNS(uri, name, value); },
        [&] {
          if (const TRefusal refusal = NameRefusal(name, uri, true, node.Prefix, node.Local)) {
            throw TRefused{refusal};
          }
          // An existing attribute with the same URI and local part is updated, not duplicated.
          // Example: "p:a" in urn:p set again only changes the value.
          existing = FindAttribute(element, uri, node.Local);
          // Only a changed prefix is set (an unchanged empty one would be refused), so
          // that the value of an attribute without prefix can change.
          if (existing != -1 && M(existing).Prefix != node.Prefix) {
            ModelSetPrefix(existing, node.Prefix);
          }
          if (existing != -1) {
            M(existing).Data = value;
          }
        });
    // The DOM must return a node only when it created one.
    if (made) {
      if (existing != -1) {
        Broken("setAttributeNS of an existing attribute returns none");
      }
      node.Dom = made;
      node.Uri = uri;
      node.Data = value;
      node.OwnerElement = element;
      // New attributes go last in the model's map order.
      const int id = Add(std::move(node));
      M(element).Attributes.push_back(id);
    }
  }

  void SetAttributeNode(uint8_t op) {
    const int element = PickElement(), attribute = PickNode();
    if (element == -1 || M(attribute).Kind != nkAttribute) {
      return;
    }
    // Bit 4 chooses the form. The plain form is always refused with a namespace error in the
    // model.
    const bool plain = (op >> 4) & 1;
    TDomAttr* replaced = nullptr;
    int expected = -1;
    Both(
        plain ? "setAttributeNode" : "setAttributeNodeNS",
        [&] {
          replaced = plain ? ElementOf(element)->setAttributeNode(AttrOf(attribute))
                           : ElementOf(element)->setAttributeNodeNS(AttrOf(attribute));
        },
        [&] {
          if (plain) {
            throw TRefused{rfNamespace};
          }
          const int owner = M(attribute).OwnerElement;
          // An attribute set again on its own element changes nothing, and nothing is returned as
          // replaced.
          if (owner == element) {
            return;
          }
          if (owner != -1) {
            throw TRefused{rfInuse};
          }
          // The attribute with the same URI and local part is detached and must be the one
          // returned. The new attribute goes last in the order.
          expected = FindAttribute(element, M(attribute).Uri, M(attribute).Local);
          if (expected != -1) {
            DetachAttribute(expected);
          }
          M(element).Attributes.push_back(attribute);
          M(attribute).OwnerElement = element;
        });
    // A refused call must return none, because expected then stays -1.
    if (replaced != (expected == -1 ? nullptr : M(expected).Dom)) {
      Broken("setAttributeNodeNS returns the attribute it replaced");
    }
  }

  void RemoveAttribute(uint8_t op) {
    const int element = PickElement();
    const WideString& uri = Pick(kUris);
    const WideString& name = Pick(kQualifiedNames);
    const int attribute = PickNode();
    if (element == -1) {
      return;
    }
    // Bit 4 chooses removal by node. Otherwise removeAttributeNS uses the local part of the picked
    // name, for example "b:c" from "p:b:c".
    if ((op >> 4) & 1) {
      if (M(attribute).Kind != nkAttribute) {
        return;
      }
      Both(
          "removeAttributeNode", [&] { ElementOf(element)->removeAttributeNode(AttrOf(attribute)); },
          [&] {
            if (M(attribute).OwnerElement != element) {
              throw TRefused{rfNotFound};
            }
            DetachAttribute(attribute);
          });
      return;
    }
    const size_t colon = name.find(u':');
    const WideString local = colon == WideString::npos ? name : name.substr(colon + 1);
    Both(
        "removeAttributeNS", [&] { ElementOf(element)->removeAttributeNS(uri, local); },
        [&] {
          const int found = FindAttribute(element, uri, local);
          // In the model, removing an absent attribute fails with not found.
          if (found == -1) {
            throw TRefused{rfNotFound};
          }
          DetachAttribute(found);
        });
  }

  void SetPrefix() {
    const int node = PickNode();
    const WideString& prefix = Pick(kPrefixes);
    const TDomNodeType kind = M(node).Kind;
    // Only elements and attributes get setPrefix; other kinds skip the call.
    if (kind != nkElement && kind != nkAttribute) {
      return;
    }
    Both(
        "setPrefix", [&] { M(node).Dom->setPrefix(prefix); },
        [&] { ModelSetPrefix(node, prefix); });
  }

  // A step of the walker or the iterator; what they answer is live.
  void Traverse(uint8_t op) {
    TDomNode* found = nullptr;
    // Values 0 to 3 step the walker and 4 and 5 the iterator. Example: op 0x4E gives 4, the
    // iterator's nextNode.
    switch ((op >> 4) % 6) {
    case 0:
      found = FWalker->nextNode();
      break;
    case 1:
      found = FWalker->previousNode();
      break;
    case 2:
      found = FWalker->parentNode();
      break;
    case 3:
      found = FWalker->firstChild();
      break;
    case 4:
      found = FIterator->nextNode();
      break;
    default:
      found = FIterator->previousNode();
      break;
    }
    if (found && !IsLive(found)) {
      Broken("a traversal answers live nodes");
    }
    // FLive and FInDocument come from the last CheckAll. A traversal edits nothing, so they are
    // still current.
    if (found && (op >> 4) % 6 >= 4 && !FInDocument[FLive[found]]) {
      Broken("a node iterator answers nodes below its root");
    }
  }

  bool IsLive(const TDomNode* node) const {
    // Membership in FLive, which is rebuilt at each CheckAll.
    return FLive.count(node) != 0;
  }

  // Every live node as the model has it.
  void CheckAll() {
    // Rebuilds the map from live DOM nodes to ids before any check, because Traverse and the
    // walker and iterator checks look nodes up in it.
    FLive.clear();
    for (const TModelNode& node : FNodes) {
      if (node.Alive) {
        FLive[node.Dom] = &node - FNodes.data();
      }
    }
    for (size_t id = 0; id < FNodes.size(); ++id) {
      if (FNodes[id].Alive) {
        CheckNode(static_cast<int>(id));
      }
    }
    CheckDocumentOrder();
    if (!IsLive(FWalker->currentNode())) {
      Broken("the tree walker stands on a live node");
    }
    if (FIterator->referenceNode() && !IsLive(FIterator->referenceNode())) {
      Broken("the node iterator stands on a live node");
    }
  }

  TDomNode* DomOf(int id) const { return id == -1 ? nullptr : FNodes[id].Dom; }

  void CheckNode(int id) {
    const TModelNode& model = FNodes[id];
    TDomNode* node = model.Dom;
    // An attribute's parent is not compared, because the model keeps its Parent at -1.
    if (model.Kind != nkAttribute && node->parentNode() != DomOf(model.Parent)) {
      Broken("parentNode agrees with the model");
    }
    TDomNodeList* children = node->childNodes();
    if (children->length() != static_cast<int>(model.Children.size())) {
      Broken("childNodes has the model's length");
    }
    TDomNode* previous = nullptr;
    TDomNode* child = node->firstChild();
    for (size_t i = 0; i < model.Children.size(); ++i) {
      TDomNode* expected = DomOf(model.Children[i]);
      // Each child is checked four ways: the firstChild and nextSibling chain, item, indexOf, and
      // previousSibling.
      if (child != expected || children->item(static_cast<int>(i)) != expected ||
          children->indexOf(expected) != static_cast<int>(i) ||
          expected->previousSibling() != previous) {
        Broken("children, positions and siblings agree with the model");
      }
      previous = child;
      child = child->nextSibling();
    }
    // The chain must end after the model's last child, and lastChild must be that child.
    if (child || node->lastChild() != previous) {
      Broken("the child list ends where the model's does");
    }
    // Documents and fragments are checked through their child lists only.
    switch (model.Kind) {
    case nkElement:
      CheckElement(model);
      break;
    case nkAttribute:
      if (AttrOf(id)->ownerElement() != DomOf(model.OwnerElement) ||
          node->nodeValue() != model.Data) {
        Broken("an attribute's element and value agree with the model");
      }
      CheckNames(model);
      break;
    case nkText:
    case nkCDATASection:
    case nkComment:
      if (node->nodeValue() != model.Data || node->nodeType() != model.Kind) {
        Broken("character data agrees with the model");
      }
      break;
    default:
      break;
    }
  }

  void CheckNames(const TModelNode& model) {
    const TDomNode* node = model.Dom;
    // Example: prefix "p" and local part "r" give "p:r"; with no prefix the name is the local part
    // alone.
    const WideString name = model.Prefix.empty() ? model.Local : model.Prefix + u":" + model.Local;
    if (node->nodeName() != name || node->localName() != model.Local ||
        node->prefix() != model.Prefix || node->namespaceURI() != model.Uri) {
      Broken("names agree with the model", WideToNarrow(node->nodeName() + u" / " + name));
    }
  }

  void CheckElement(const TModelNode& model) {
    CheckNames(model);
    const auto* element = static_cast<const TDomElement*>(model.Dom);
    // The chain from firstAttribute must follow the model's order, and the count must match too.
    const TDomAttr* attribute = element->firstAttribute();
    for (int expected : model.Attributes) {
      if (attribute != DomOf(expected)) {
        Broken("the attributes and their order agree with the model");
      }
      attribute = attribute->nextAttribute();
    }
    if (attribute || element->attributeCount() != static_cast<int>(model.Attributes.size())) {
      Broken("an element holds the model's attributes");
    }
  }

  // The document's nodes in the model's pre-order: their indexes and positions; every
  // other node stands outside document order.
  void CheckDocumentOrder() {
    // Children are pushed in reverse, so the first child pops first. Example: document, root, then
    // [a,b] gives ids in the order 0, 1, a, b.
    std::vector<int> order;
    std::vector<int> stack{0};
    while (!stack.empty()) {
      const int id = stack.back();
      stack.pop_back();
      order.push_back(id);
      const auto& children = FNodes[id].Children;
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        stack.push_back(*child);
      }
    }
    // Also records which nodes lie in the document, for the iterator check in Traverse.
    std::vector<bool>& inDocument = FInDocument;
    inDocument.assign(FNodes.size(), false);
    for (size_t i = 0; i < order.size(); ++i) {
      inDocument[order[i]] = true;
      TDomNode* node = FNodes[order[i]].Dom;
      if (node->documentOrderIndex() != static_cast<int64_t>(i)) {
        Broken("documentOrderIndex counts the document's nodes in order");
      }
      // Each node must follow the node just before it in document order.
      if (i > 0 && !(FNodes[order[i - 1]].Dom->compareDocumentPosition(node) & dpFollowing)) {
        Broken("each node of the document follows the one before it");
      }
    }
    for (size_t id = 1; id < FNodes.size(); ++id) {
      const TModelNode& model = FNodes[id];
      // Live nodes that are detached, inside fragments or under detached nodes must report -1 for
      // both their order index and their level. Attributes are exempt.
      if (model.Alive && !inDocument[id] && model.Kind != nkAttribute &&
          (model.Dom->documentOrderIndex() != -1 || model.Dom->level() != -1)) {
        Broken("a node outside the document has no place in its order");
      }
    }
  }

  // Declared first, so it exists before the constructor body uses it. It is freed through Free
  // rather than delete.
  TDocumentPtr FDocument{new TDomDocumentNS(nullptr),
                         [](TDomDocumentNS* document) { document->Free(); }};
  // Never shrinks; each node's index is its id.
  std::vector<TModelNode> FNodes;
  // Maps each live DOM node to its id.
  std::map<const TDomNode*, size_t> FLive;
  std::vector<bool> FInDocument;
  TDomTreeWalker* FWalker = nullptr;
  TDomNodeIterator* FIterator = nullptr;
  // The input and the read position that Next advances.
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FPosition = 0;
};

} // namespace
} // namespace velmora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh document and model for each input, so every run starts from the same tree.
  velmora::fuzz::TDomEdits edits;
  edits.Run(data, size);
  return 0;
}
