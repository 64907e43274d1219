#pragma once
// A list of nodes in order of use, most recent first, for the caches: the
// nodes carry their two links, reached through Links::newer(n) and
// Links::older(n) (references to the pointers), and the list only its two
// ends. It owns nothing; its functions are instantiated where the node type
// is complete.
namespace tavro {

template <class Node, class Links>
class LruList {
public:
    Node *newest() const { return newest_; }
    Node *oldest() const { return oldest_; }

    // Takes n out of the list; its links become null.
    void unlink(Node *n) {
        Node *newer = Links::newer(n), *older = Links::older(n);
        (newer ? Links::older(newer) : newest_) = older;
        (older ? Links::newer(older) : oldest_) = newer;
        Links::newer(n) = Links::older(n) = nullptr;
    }
    // Puts n, which is in no list, at the most recent end.
    void pushNewest(Node *n) {
        Links::newer(n) = nullptr;
        Links::older(n) = newest_;
        if (newest_) Links::newer(newest_) = n;
        newest_ = n;
        if (!oldest_) oldest_ = n;
    }
    // Puts n, which is in no list, just less recent than the listed node at.
    void insertOlder(Node *at, Node *n) {
        Node *older = Links::older(at);
        Links::newer(n) = at;
        Links::older(n) = older;
        Links::older(at) = n;
        (older ? Links::newer(older) : oldest_) = n;
    }
    // Makes a listed node the most recent.
    void touch(Node *n) {
        if (n == newest_) return;
        unlink(n);
        pushNewest(n);
    }
    // Forgets every node; the caller has taken them (from newest() along
    // the older links) first.
    void reset() { newest_ = oldest_ = nullptr; }

private:
    Node *newest_ = nullptr;
    Node *oldest_ = nullptr;
};

}  // namespace tavro
