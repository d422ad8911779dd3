#include <string>

#include <gtest/gtest.h>

#include "foundation/LinkedList.h"
#include "foundation/OrderedSet.h"

using namespace orvella;

namespace {
using List = LinkedList<std::string>;
using Node = List::NodePtr;

// Checks every invariant of the list and returns its items in order.
std::string walk(const List& list) {
    std::string items;
    Node prev;
    int n = 0;
    for (Node p = list.first(); p; p = p->next) {
        EXPECT_EQ(p->previous.lock(), prev);
        items += p->item;
        prev = p;
        ++n;
    }
    EXPECT_EQ(prev, list.last());
    EXPECT_EQ(n, list.count());
    EXPECT_EQ(list.debugCount(), list.count());
    EXPECT_EQ(list.first() == nullptr, list.last() == nullptr);
    return items;
}

struct ABC {
    List list;
    Node a = LinkedListNode<std::string>::make("A"), b = LinkedListNode<std::string>::make("B"),
         c = LinkedListNode<std::string>::make("C");
    ABC() {
        list.pushNodeEnd(a);
        list.pushNodeEnd(b);
        list.pushNodeEnd(c);
    }
};
} // namespace

TEST(LinkedList, PushOne) {
    List list;
    EXPECT_EQ(list.description(), "<LinkedList count = 0, first = nil, last = nil>");
    auto n = LinkedListNode<std::string>::make("A");
    list.pushNodeEnd(n);
    EXPECT_EQ(list.first(), n);
    EXPECT_EQ(list.last(), n);
    EXPECT_FALSE(n->next);
    EXPECT_FALSE(n->previous.lock());
    EXPECT_EQ(walk(list), "A");
    list.removeNode(n);
    EXPECT_EQ(walk(list), "");
}

TEST(LinkedList, MoveToEnd) {
    ABC t;
    t.list.moveNodeToEnd(t.a);
    EXPECT_EQ(walk(t.list), "BCA");
    EXPECT_FALSE(t.a->next);
    EXPECT_FALSE(t.b->previous.lock());
    t.list.moveNodeToEnd(t.a);
    EXPECT_EQ(walk(t.list), "BCA");
    t.list.moveNodeToEnd(t.c);
    EXPECT_EQ(walk(t.list), "BAC");

    ABC u;
    u.list.moveNodeToEnd(u.b);
    EXPECT_EQ(walk(u.list), "ACB");
}

TEST(LinkedList, PopNodesStart) {
    struct Case {
        int n;
        std::vector<std::string> popped;
        std::string left;
    };
    for (const Case& k : {Case{0, {}, "ABC"}, Case{2, {"A", "B"}, "C"}, Case{3, {"A", "B", "C"}, ""},
                          Case{5, {"A", "B", "C"}, ""}}) {
        ABC t;
        EXPECT_EQ(t.list.popNodesStart(k.n), k.popped) << k.n;
        EXPECT_EQ(walk(t.list), k.left) << k.n;
    }
}

TEST(LinkedList, InsertAfterAndRemove) {
    List list;
    auto a = LinkedListNode<std::string>::make("A"), b = LinkedListNode<std::string>::make("B");
    list.pushNodeEnd(a);
    list.pushNodeEnd(b);
    auto x = LinkedListNode<std::string>::make("X");
    x->insertAfter(a);
    EXPECT_EQ(a->next, x);
    EXPECT_EQ(x->previous.lock(), a);
    EXPECT_EQ(x->next, b);
    EXPECT_EQ(b->previous.lock(), x);

    ABC t;
    t.list.removeNode(t.b);
    EXPECT_EQ(walk(t.list), "AC");
    t.list.removeNode(t.a);
    t.list.removeNode(t.c);
    EXPECT_EQ(walk(t.list), "");
}

TEST(OrderedSet, AppendKeepsFirstOrder) {
    OrderedSet<std::string> s;
    s.append({"A", "B"});
    s.append({"B", "C"});
    EXPECT_EQ(s.elements(), (std::vector<std::string>{"A", "B", "C"}));
    s.append({"D", "D", "E", "D"});
    EXPECT_EQ(s.elements(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(s[3], "D");

    s.reset();
    EXPECT_EQ(s.count(), 0u);
    s.append(std::vector<std::string>{});
    EXPECT_EQ(s.begin(), s.end());
    s.append({"C", "A"});
    EXPECT_EQ(s.elements(), (std::vector<std::string>{"C", "A"}));
}
