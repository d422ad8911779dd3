#pragma once
// A doubly linked list that hands out its nodes, so a holder can move or remove one in constant time.
// The list owns its nodes through forward links; backward links are weak. List operations hold the
// list's own (re-entrant) monitor; node operations take no lock.

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace orvella {

template <typename T> class LinkedListNode : public std::enable_shared_from_this<LinkedListNode<T>> {
public:
    using Ptr = std::shared_ptr<LinkedListNode>;

    explicit LinkedListNode(T item) : item(std::move(item)) {}
    static Ptr make(T item) { return std::make_shared<LinkedListNode>(std::move(item)); }

    std::weak_ptr<LinkedListNode> previous;
    Ptr next;
    T item;

    // Takes the node out of the chain of its neighbours and clears its own links.
    void remove() {
        Ptr prev = previous.lock();
        if (prev) prev->next = next;
        if (next) next->previous = prev;
        next.reset();
        previous.reset();
    }

    // Links this node directly after `node` (the list's ends and count are left alone).
    void insertAfter(const Ptr& node) {
        Ptr self = this->shared_from_this();
        Ptr s = node->next;
        if (s) {
            s->previous = self;
            next = s;
        }
        previous = node;
        node->next = self;
    }

    std::string description() const {
        std::ostringstream out;
        out << "<LinkedListNode " << static_cast<const void*>(this) << ">";
        return out.str();
    }
};

template <typename T> class LinkedList {
public:
    using Node = LinkedListNode<T>;
    using NodePtr = typename Node::Ptr;

    LinkedList() = default;
    ~LinkedList() {
        // Unlink iteratively so a long list does not free itself recursively.
        NodePtr n = std::move(first_);
        while (n)
            n = std::move(n->next);
    }
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    NodePtr first() const { return first_; }
    NodePtr last() const { return last_; }
    int count() const { return count_; }

    // Appends a node that is in no list.
    void pushNodeEnd(const NodePtr& node) {
        std::lock_guard guard(monitor_);
        if (last_) {
            node->previous = last_;
            last_->next = node;
        } else {
            first_ = node;
        }
        last_ = node;
        ++count_;
    }

    // Removes a node of this list.
    void removeNode(const NodePtr& node) {
        std::lock_guard guard(monitor_);
        if (node == first_) first_ = node->next;
        if (node == last_) last_ = node->previous.lock();
        node->remove();
        --count_;
    }

    // Moves a node of this list to the end.
    void moveNodeToEnd(const NodePtr& node) {
        std::lock_guard guard(monitor_);
        if (node == last_) return;
        if (node == first_) first_ = node->next;
        NodePtr prev = node->previous.lock();
        if (prev) prev->next = node->next;
        if (node->next) node->next->previous = prev;
        node->next.reset();
        if (last_) {
            node->previous = last_;
            last_->next = node;
        } else {
            node->previous.reset();
            first_ = node;
        }
        last_ = node;
    }

    // Takes up to n nodes from the start and returns their items in list order.
    std::vector<T> popNodesStart(int n) {
        std::lock_guard guard(monitor_);
        std::vector<T> items;
        if (n <= 0) return items;
        NodePtr node = first_;
        int taken = 0;
        while (node && taken < n) {
            items.push_back(node->item);
            NodePtr following = node->next;
            node->remove();
            node = following;
            ++taken;
        }
        first_ = node;
        if (!node) last_.reset();
        count_ -= taken;
        return items;
    }

    // Nodes counted by following the links from the first.
    int debugCount() const {
        int n = 0;
        for (NodePtr p = first_; p; p = p->next)
            ++n;
        return n;
    }

    std::string description() const {
        std::lock_guard guard(monitor_);
        return "<LinkedList count = " + std::to_string(count_) +
               ", first = " + (first_ ? first_->description() : "nil") +
               ", last = " + (last_ ? last_->description() : "nil") + ">";
    }

private:
    mutable std::recursive_mutex monitor_;
    NodePtr first_;
    NodePtr last_;
    int count_ = 0;
};

} // namespace orvella
