// Loops of edits anywhere in a child list or an attribute map, at 4,000 and 40,000 items:
// each edit costs O(1) beside its lookup, so the larger loop takes about ten times the
// smaller one (a quadratic loop would take a hundred times). The ratio is the figure to read:
// compare the two rows of each loop.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dom/document.h"
#include "dom/element.h"
#include "dom/node_lists.h"
#include "dom/other_nodes.h"
#include "runtime/strings.h"

namespace velmora {
namespace {

// Gives "a0", "a1", and so on; the same names build the attributes and later look them up again.
std::vector<WideString> Names(int count) {
  std::vector<WideString> names;
  for (int i = 0; i < count; ++i) {
    names.push_back(u"a" + NarrowToWide(std::to_string(i)));
  }
  return names;
}

// Runs edit on a new document's element with count children (or attributes) per iteration;
// the building is not timed.
template <class TSetUp, class TEdit> void Loop(benchmark::State& state, TSetUp setUp, TEdit edit) {
  // The item count comes from the EDIT_LOOP arguments.
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Building before the edit and freeing after it run with timing paused, so only edit is
    // measured.
    state.PauseTiming();
    auto* document = new TDomDocumentNS;
    auto* root = new TDomElement(document, u"", u"root");
    document->appendChild(root);
    setUp(document, root, count);
    state.ResumeTiming();
    edit(document, root, count);
    state.PauseTiming();
    // Freeing the document also releases every node that edit created.
    document->Free();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void Children(TDomDocumentNS* document, TDomElement* root, int count) {
  for (int i = 0; i < count; ++i) {
    root->appendChild(new TDomElement(document, u"", u"c"));
  }
}

void Texts(TDomDocumentNS* document, TDomElement* root, int count) {
  for (int i = 0; i < count; ++i) {
    root->appendChild(new TDomText(document, u"ab"));
  }
}

void Attributes(TDomDocumentNS*, TDomElement* root, int count) {
  for (const WideString& name : Names(count)) {
    // The qualified name "p:aN" has local name aN in namespace urn:n; the edits below find the
    // attribute by that pair.
    root->setAttributeNS(u"urn:n", u"p:" + name, u"v");
  }
}

void BM_RemoveAttributesInOrder(benchmark::State& state) {
  const std::vector<WideString> names = Names(static_cast<int>(state.range(0)));
  Loop(state, Attributes, [&](TDomDocumentNS*, TDomElement* root, int) {
    for (const WideString& name : names) {
      // Lookup is by namespace and local name, so the name is passed without a prefix.
      root->removeAttributeNS(u"urn:n", name);
    }
  });
}

void BM_ReplaceEachAttributeNode(benchmark::State& state) {
  const std::vector<WideString> names = Names(static_cast<int>(state.range(0)));
  Loop(state, Attributes, [&](TDomDocumentNS* document, TDomElement* root, int) {
    for (const WideString& name : names) {
      // The new node has the same namespace and local name as "p:aN", so it takes that attribute's
      // place rather than adding a second one.
      root->setAttributeNodeNS(new TDomAttr(document, true, u"q:" + name, u"urn:n"));
    }
  });
}

void BM_ChangeEachPrefix(benchmark::State& state) {
  const std::vector<WideString> names = Names(static_cast<int>(state.range(0)));
  Loop(state, Attributes, [&](TDomDocumentNS*, TDomElement* root, int) {
    for (const WideString& name : names) {
      // The namespace and local name match an existing attribute, so the call changes that
      // attribute's value and prefix instead of adding a new one.
      root->setAttributeNS(u"urn:n", u"q:" + name, u"w");
    }
  });
}

void BM_ReplaceEveryChild(benchmark::State& state) {
  Loop(state, Children, [](TDomDocumentNS* document, TDomElement* root, int) {
    for (TDomNode* child = root->firstChild(); child;) {
      // The sibling is saved first because the replaced child leaves the list.
      TDomNode* next = child->nextSibling();
      root->replaceChild(new TDomElement(document, u"", u"r"), child);
      child = next;
    }
  });
}

void BM_InsertAfterEveryChild(benchmark::State& state) {
  Loop(state, Children, [](TDomDocumentNS* document, TDomElement* root, int) {
    for (TDomNode* child = root->firstChild(); child;) {
      TDomNode* next = child->nextSibling();
      // Inserting before the saved sibling puts the new node right after child. For the last
      // child, next is null and the node is appended. Stepping to next skips the inserted nodes,
      // so the list doubles in length.
      root->insertBefore(new TDomElement(document, u"", u"after"), next);
      child = next;
    }
  });
}

void BM_SplitEveryText(benchmark::State& state) {
  Loop(state, Texts, [](TDomDocumentNS*, TDomElement* root, int) {
    for (TDomNode* child = root->firstChild(); child;) {
      TDomNode* next = child->nextSibling();
      // Each "ab" becomes "a" followed by a new "b" node. The saved next skips that new node.
      static_cast<TDomText*>(child)->splitText(1);
      child = next;
    }
  });
}

void BM_RemoveEverySecondChild(benchmark::State& state) {
  Loop(state, Children, [](TDomDocumentNS*, TDomElement* root, int) {
    // With five children c0 to c4, the loop removes c1 and c3 and stops at c4, which has no
    // sibling after it.
    for (TDomNode* child = root->firstChild(); child && child->nextSibling();) {
      TDomNode* second = child->nextSibling();
      // The walk moves on before the removal, so it never reads the sibling of a node that is
      // already detached.
      child = second->nextSibling();
      root->removeChild(second);
    }
  });
}

void BM_SetManyUserDataKeys(benchmark::State& state) {
  const std::vector<WideString> names = Names(static_cast<int>(state.range(0)));
  // The pointer must stay valid through every iteration, so it points to a static. The set-up adds
  // nothing to root.
  static int data = 0;
  Loop(
      state, [](TDomDocumentNS*, TDomElement*, int) {},
      [&](TDomDocumentNS*, TDomElement* root, int) {
        for (const WideString& name : names) {
          root->setUserData(name, &data);
        }
        for (const WideString& name : names) {
          // Passing nullptr clears each key, so every iteration ends as it began.
          root->setUserData(name, nullptr);
        }
      });
}

// For linear edits, each row should take about ten times the row before it.
#define EDIT_LOOP(name)                                                                            \
  BENCHMARK(name)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond)
EDIT_LOOP(BM_RemoveAttributesInOrder);
EDIT_LOOP(BM_ReplaceEachAttributeNode);
EDIT_LOOP(BM_ChangeEachPrefix);
EDIT_LOOP(BM_ReplaceEveryChild);
EDIT_LOOP(BM_InsertAfterEveryChild);
EDIT_LOOP(BM_SplitEveryText);
EDIT_LOOP(BM_RemoveEverySecondChild);
EDIT_LOOP(BM_SetManyUserDataKeys);

} // namespace
} // namespace velmora
