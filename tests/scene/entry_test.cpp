// SPDX-License-Identifier: MIT
#include "scene/entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tests how list nodes link, search and unlink. AddEntry on the head puts a plain or numbered node
// right behind it, while a Frame goes to the end. Finds start from the head whichever node is
// asked, and deleting a node joins its neighbours. Items follows next from the given node and
// copies the ints; its parameter does not mention Node, so callers must name it.
template <class Node>
std::vector<int> Items(Entry<int>* head) {
  std::vector<int> out;
  for (Entry<int>* n = head; n != nullptr; n = n->next) out.push_back(*n->item);
  return out;
}

TEST(Entry, AddEntryOnHeadGives1432) {
  int values[] = {1, 2, 3, 4};
  std::vector<Applicant<int>*> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back(new Applicant<int>(&values[i], i + 1));
  Applicant<int>* head = nodes[0];
  // Each insertion lands directly behind the head: 1 2, then 1 3 2, then 1 4 3 2.
  for (int i = 1; i < 4; ++i) head->AddEntry(nodes[i]);
  EXPECT_EQ(Items<Applicant<int>>(head), (std::vector<int>{1, 4, 3, 2}));
  // prev mirrors next and the head has no prev
  EXPECT_EQ(head->prev, nullptr);
  for (Entry<int>* n = head; n->next != nullptr; n = n->next) EXPECT_EQ(n->next->prev, n);
  for (auto* n : nodes) delete n;
}

TEST(Entry, FrameAppendsInOrder) {
  int values[] = {1, 2, 3};
  Frame<int> a(&values[0], "a"), b(&values[1], "b"), c(&values[2], "c");
  a.AddEntry(&b);
  a.AddEntry(&c);
  EXPECT_EQ(Items<Frame<int>>(&a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.LastEntry(), &c);
}

TEST(Entry, FindFromAnyNodeSearchesWholeList) {
  int values[] = {1, 2, 3};
  Frame<int> a(&values[0], "Hull"), b(&values[1], "Fin"), c(&values[2], "Hull");
  a.AddEntry(&b);
  a.AddEntry(&c);
  EXPECT_EQ(c.Find("Hull"), &a);  // the node nearer the head wins
  // The qualified call picks the look-up by item address instead of the one by name.
  EXPECT_EQ(c.Entry<int>::Find(&values[0]), &a);
  EXPECT_EQ(b.Find("hull"), nullptr);
  EXPECT_EQ(b.Find("Hul"), nullptr);
  EXPECT_EQ(b.Find("Hull "), nullptr);
}

TEST(Entry, ApplicantFindNearestHead) {
  int values[] = {5, 7, 7};
  Applicant<int> n1(&values[0], 5), n2(&values[1], 7), n3(&values[2], 7);
  n1.AddEntry(&n2);
  n1.AddEntry(&n3);  // order 5, 7(third), 7(second)
  // The search begins at n2, the last node, yet n3 stands nearer the head and wins.
  EXPECT_EQ(n2.Find(7), &n3);
  EXPECT_EQ(n1.Find(8), nullptr);
}

TEST(Entry, DestroyUnlinks) {
  int values[] = {1, 2, 3};
  auto* a = new Entry<int>(&values[0]);
  auto* b = new Entry<int>(&values[1]);
  auto* c = new Entry<int>(&values[2]);
  a->AddEntry(c);
  a->AddEntry(b);  // a, b, c
  delete b;
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  delete a;
  EXPECT_EQ(c->prev, nullptr);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(c->LastEntry(), c);
  delete c;
}

TEST(Entry, FrameKeepsAtMost79Characters) {
  int value = 0;
  const std::string longName(100, 'x');
  Frame<int> f(&value, longName.c_str());
  // Building the string reads up to the terminator, so this also shows that the cut name is
  // terminated.
  EXPECT_EQ(std::string(f.name), std::string(79, 'x'));
}

}  // namespace
