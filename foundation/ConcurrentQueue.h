// A first-in first-out queue that any number of threads fill and one thread empties, without locks: a push
// is one atomic exchange (it never waits for another thread), a take only reads what pushes have linked.
// Used for host commands that arrive on host threads and run on the main thread.
//
// Threads: Enqueue from any thread; TryDequeue, Clear and the destructor from the one consumer thread
// (the main thread). Empty and Count may be read from any thread; they are a snapshot.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

template <class T>
class ConcurrentQueue {
 public:
  ConcurrentQueue() {
    Node* stub = new Node();
    head_.store(stub, std::memory_order_relaxed);
    tail_ = stub;
  }
  ~ConcurrentQueue() {
    Clear();
    delete tail_;
  }
  ConcurrentQueue(const ConcurrentQueue&) = delete;
  ConcurrentQueue& operator=(const ConcurrentQueue&) = delete;

  // Any thread. Items taken later come out in the order their Enqueue calls linked them.
  void Enqueue(T value) {
    Node* node = new Node(std::move(value));
    count_.fetch_add(1, std::memory_order_relaxed);
    // The exchange orders concurrent producers; the store then links the item for the consumer.
    Node* previous = head_.exchange(node, std::memory_order_acq_rel);
    previous->next.store(node, std::memory_order_release);
  }

  // Consumer thread. The oldest item, or nothing when the queue is empty (an item whose producer is still
  // between its two steps counts as not there yet; it comes out on a later call, still in order).
  std::optional<T> TryDequeue() {
    Node* next = tail_->next.load(std::memory_order_acquire);
    if (next == nullptr) return std::nullopt;
    std::optional<T> value(std::move(*next->value));
    next->value.reset();
    delete tail_;
    tail_ = next;  // `next` becomes the new stub
    count_.fetch_sub(1, std::memory_order_relaxed);
    return value;
  }

  // Consumer thread: drops every item linked so far.
  void Clear() {
    while (TryDequeue()) {
    }
  }

  // Any thread (snapshot).
  bool Empty() const { return Count() == 0; }
  std::size_t Count() const { return count_.load(std::memory_order_relaxed); }

 private:
  struct Node {
    Node() = default;
    explicit Node(T v) : value(std::move(v)) {}
    std::atomic<Node*> next{nullptr};
    std::optional<T> value;
  };

  std::atomic<Node*> head_;  // the newest node; producers swap themselves in here
  Node* tail_;               // the consumer's stub: the node before the oldest item
  std::atomic<std::size_t> count_{0};
};
