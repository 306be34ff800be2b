// The name hash that keys every lookup by name, and the owning containers built on it.
// Names are compared by hash alone: two names with equal hashes are the same key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/log.h"

namespace num {

// ---- Hashing -----------------------------------------------------------------------------

// Seed 17, then h = (h * 65599) ^ c for each character up to the first NUL. Characters are
// taken as signed 8-bit values widened to 32 bits, so bytes from 0x80 up mix in their
// sign-extended value. The case-insensitive form upper-cases ASCII a..z only.
constexpr uint32_t HashName(std::string_view text, bool caseInsensitive = true)
{
    uint32_t h = 17;
    for (char ch : text) {
        if (ch == '\0') break;
        if (caseInsensitive && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
        const auto c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
        h = (h * 65599u) ^ c;
    }
    return h;
}

constexpr uint32_t HashName(const char* text, bool caseInsensitive = true)
{
    return text ? HashName(std::string_view(text), caseInsensitive) : 17u;
}

// The same mixing over raw bytes, taken unsigned (0..255), NUL bytes included. Equals the
// case-sensitive HashName for text without bytes above 0x7F.
uint32_t HashBytes(const void* bytes, uint32_t length);
// Continues a HashBytes over several buffers; restart begins a fresh hash from the seed.
uint32_t HashBytesContinue(const void* bytes, uint32_t length, bool restart, uint32_t previous);

// Log lines of a refused add (bad-data level).
void LogDuplicateNamedSet(std::string_view name);
void LogDuplicateNamedSetKey(uint32_t key);

// ---- NodePool -----------------------------------------------------------------------------

// Hands a set its hash nodes from chunks it keeps and recycles, so filling a set with
// thousands of records costs no heap call per entry. Blocks larger than a node (the bucket
// array) come from the heap. Freed nodes are reused; the chunks go with the pool, so a set
// keeps the room of its largest size. Single-threaded, like the set it serves.
class NodePool final : public std::pmr::memory_resource {
public:
    static constexpr size_t kBlockSize = 32;

    NodePool() = default;
    ~NodePool() override;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        Chunk* next;
    };

    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* block, size_t bytes, size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    static bool IsNodeSized(size_t bytes, size_t alignment)
    {
        return bytes <= kBlockSize && alignment <= alignof(std::max_align_t);
    }

    FreeBlock* free_ = nullptr;
    Chunk* chunks_ = nullptr;
    std::byte* next_ = nullptr;  // unused room in the newest chunk
    size_t blocksLeft_ = 0;
    size_t chunkBlocks_ = 0;     // blocks in the newest chunk; doubles up to a cap
};

// ---- NamedSet<T*> ------------------------------------------------------------------------

template <class P>
class NamedSet;

// Hash of a name to an object. Owns its objects by default (deleted on Remove, Clear and in
// the destructor); hashes names case-insensitively by default; logs refused adds on request.
template <class T>
class NamedSet<T*> {
public:
    using Map = std::pmr::unordered_map<uint32_t, T*>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;
    static constexpr size_t kInitialBuckets = 8;

    NamedSet() : map_(kInitialBuckets, &pool_) {}
    virtual ~NamedSet()
    {
        if (ownsEntries_) Clear();
    }
    NamedSet(const NamedSet&) = delete;
    NamedSet& operator=(const NamedSet&) = delete;

    uint32_t KeyOf(std::string_view name) const { return HashName(name, caseInsensitive_); }

    // False when the name is taken: the existing entry stays and the caller keeps obj.
    bool Add(std::string_view name, T* obj)
    {
        if (!Insert(KeyOf(name), obj)) {
            if (logDuplicates_) LogDuplicateNamedSet(name);
            return false;
        }
        return true;
    }
    bool AddByKey(uint32_t key, T* obj)
    {
        if (!Insert(key, obj)) {
            if (logDuplicates_) LogDuplicateNamedSetKey(key);
            return false;
        }
        return true;
    }

    T* Find(std::string_view name) const { return FindByKey(KeyOf(name)); }
    T* FindByKey(uint32_t key) const
    {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second;
    }
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    bool ContainsKey(uint32_t key) const { return FindByKey(key) != nullptr; }

    void Remove(std::string_view name) { RemoveByKey(KeyOf(name)); }
    void RemoveByKey(uint32_t key)
    {
        auto it = map_.find(key);
        if (it == map_.end()) return;
        T* obj = it->second;
        // Erase first: the object's destructor may look at this set.
        map_.erase(it);
        if (ownsEntries_) delete obj;
    }

    void Clear()
    {
        Map old(kInitialBuckets, &pool_);
        old.swap(map_);
        if (ownsEntries_) {
            for (auto& entry : old) delete entry.second;
        }
    }

    // Sizes the table for an expected count of entries.
    void InitBuckets(size_t count) { map_.rehash(count); }
    // Makes room for count entries in all without a rehash on the way; never shrinks.
    void Reserve(size_t count)
    {
        if (static_cast<double>(count) > static_cast<double>(map_.bucket_count()) * map_.max_load_factor()) {
            map_.reserve(count);
        }
    }

    size_t GetCount() const { return map_.size(); }
    bool IsEmpty() const { return map_.empty(); }

    // Walks every entry once, in the table's own order (which carries no meaning).
    iterator begin() { return map_.begin(); }
    iterator end() { return map_.end(); }
    const_iterator begin() const { return map_.begin(); }
    const_iterator end() const { return map_.end(); }

    bool GetOwnsEntries() const { return ownsEntries_; }
    bool GetCaseInsensitive() const { return caseInsensitive_; }
    bool GetLogDuplicates() const { return logDuplicates_; }
    void SetOwnsEntries(bool on) { ownsEntries_ = on; }
    void SetCaseInsensitive(bool on) { caseInsensitive_ = on; }
    void SetLogDuplicates(bool on) { logDuplicates_ = on; }

private:
    bool Insert(uint32_t key, T* obj)
    {
        auto [it, inserted] = map_.try_emplace(key, obj);
        if (inserted) return true;
        // A key held with a null object is free to take.
        if (it->second != nullptr) return false;
        it->second = obj;
        return true;
    }

    NodePool pool_;  // before map_: the map gives its nodes back to it
    Map map_;
    bool ownsEntries_ = true;
    bool caseInsensitive_ = true;
    bool logDuplicates_ = false;
};

// ---- NamedTSet<K, V*> --------------------------------------------------------------------

template <class K, class P>
class NamedTSet;

// Ordered map from a key to an object, walked in ascending key order.
template <class K, class V>
class NamedTSet<K, V*> {
public:
    using Map = std::map<K, V*>;
    using Callback = void (*)(V* value, void* user);

    explicit NamedTSet(bool ownsValues = true) : ownsValues_(ownsValues) {}
    virtual ~NamedTSet() { Clear(); }
    NamedTSet(const NamedTSet&) = delete;
    NamedTSet& operator=(const NamedTSet&) = delete;

    V* Find(const K& key) const
    {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : it->second;
    }
    // False when the key is taken: the existing value stays and the caller keeps value.
    bool Insert(const K& key, V* value) { return map_.try_emplace(key, value).second; }
    // Removes the entry, deleting its value when the set owns its values.
    void Erase(const K& key)
    {
        auto it = map_.find(key);
        if (it == map_.end()) return;
        V* value = it->second;
        map_.erase(it);
        if (ownsValues_) delete value;
    }
    void Clear()
    {
        Map old;
        // g++ 12 takes the tree's header relinking inside swap for a local's address escaping
        // (-Wdangling-pointer); the nodes that hold it belong to old and die with it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
        old.swap(map_);
#pragma GCC diagnostic pop
        if (ownsValues_) {
            for (auto& entry : old) delete entry.second;
        }
    }

    // Calls fn on every value in ascending key order. With a stop flag, the walk ends as soon
    // as a call changes the flag's value.
    void ForEach(Callback fn, void* user, bool* stop = nullptr)
    {
        if (!fn) return;
        for (auto it = map_.begin(); it != map_.end();) {
            // Step first, so a call may erase the entry it was given.
            V* value = it->second;
            ++it;
            const bool before = stop ? *stop : false;
            fn(value, user);
            if (stop && *stop != before) return;
        }
    }

    size_t GetCount() const { return map_.size(); }
    bool IsEmpty() const { return map_.empty(); }
    typename Map::iterator begin() { return map_.begin(); }
    typename Map::iterator end() { return map_.end(); }
    typename Map::const_iterator begin() const { return map_.begin(); }
    typename Map::const_iterator end() const { return map_.end(); }

    bool GetOwnsValues() const { return ownsValues_; }
    void SetOwnsValues(bool on) { ownsValues_ = on; }

private:
    Map map_;
    bool ownsValues_;
};

// ---- NamedList<T*> -----------------------------------------------------------------------

template <class P>
class NamedList;

// Objects in insertion order, each kept with the hash of its name.
template <class T>
class NamedList<T*> {
public:
    struct Entry {
        uint32_t key;
        T* item;
    };
    using List = std::list<Entry>;

    explicit NamedList(bool ownsItems = true) : ownsItems_(ownsItems) {}
    virtual ~NamedList() { Clear(); }
    NamedList(const NamedList&) = delete;
    NamedList& operator=(const NamedList&) = delete;

    uint32_t KeyOf(std::string_view name) const { return HashName(name, caseInsensitive_); }

    // Appends; false when an entry of the same key holds an object.
    bool Add(std::string_view name, T* item) { return InsertBefore(nullptr, KeyOf(name), item); }
    // Inserts in front of the entry named before, or at the end when there is none.
    bool InsertBefore(std::string_view before, std::string_view name, T* item)
    {
        const uint32_t beforeKey = KeyOf(before);
        return InsertBefore(&beforeKey, KeyOf(name), item);
    }
    // Takes the entry out; deletes the object when asked and the list owns its items.
    bool RemoveByKey(uint32_t key, bool deleteItem)
    {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->key != key) continue;
            T* item = it->item;
            items_.erase(it);
            if (deleteItem && ownsItems_) delete item;
            return true;
        }
        return false;
    }
    void Clear()
    {
        List old;
        old.swap(items_);
        if (ownsItems_) {
            for (auto& entry : old) delete entry.item;
        }
    }

    size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    typename List::iterator begin() { return items_.begin(); }
    typename List::iterator end() { return items_.end(); }
    typename List::const_iterator begin() const { return items_.begin(); }
    typename List::const_iterator end() const { return items_.end(); }

    bool GetOwnsItems() const { return ownsItems_; }
    bool GetCaseInsensitive() const { return caseInsensitive_; }
    void SetOwnsItems(bool on) { ownsItems_ = on; }
    void SetCaseInsensitive(bool on) { caseInsensitive_ = on; }

private:
    bool InsertBefore(const uint32_t* beforeKey, uint32_t key, T* item)
    {
        auto where = items_.end();
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->key == key && it->item != nullptr) return false;
            if (beforeKey && where == items_.end() && it->key == *beforeKey) where = it;
        }
        items_.insert(where, Entry{key, item});
        return true;
    }

    List items_;
    bool ownsItems_;
    bool caseInsensitive_ = true;
};

// ---- SafePtrList<T*> ---------------------------------------------------------------------

template <class P>
class SafePtrList;

// A list of objects that may be added to and removed from while it is being walked: such
// changes are queued and applied when the outermost walk ends.
template <class T>
class SafePtrList<T*> {
public:
    explicit SafePtrList(bool ownsItems = false) : ownsItems_(ownsItems) {}
    virtual ~SafePtrList() { Clear(); }
    SafePtrList(const SafePtrList&) = delete;
    SafePtrList& operator=(const SafePtrList&) = delete;

    T* Add(T* item)
    {
        if (!item) return nullptr;
        if (IsWalking()) pendingAdds_.push_back(item);
        else items_.push_back(item);
        return item;
    }

    bool Remove(T* item, bool deleteItem)
    {
        if (!item) return false;
        if (IsWalking()) {
            for (size_t i = items_.size(); i-- > 0;) {
                if (items_[i] != item) continue;
                pendingRemoves_.push_back({item, deleteItem});
                return true;
            }
            // Added during this walk: drop it from the queue, or it would come back later.
            for (size_t i = pendingAdds_.size(); i-- > 0;) {
                if (pendingAdds_[i] != item) continue;
                pendingAdds_.erase(pendingAdds_.begin() + static_cast<std::ptrdiff_t>(i));
                if (ownsItems_ && deleteItem) delete item;
                return true;
            }
            return false;
        }
        for (size_t i = items_.size(); i-- > 0;) {
            if (items_[i] != item) continue;
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            if (ownsItems_ && deleteItem) delete item;
            return true;
        }
        return false;
    }

    // Deletes owned items and empties the list; refused while the list is being walked.
    void Clear()
    {
        if (!LOG_CHECK(!IsWalking())) return;
        std::vector<T*> old;
        old.swap(items_);
        pendingRemoves_.clear();
        if (ownsItems_) {
            for (T* item : old) delete item;
        }
    }

    // Calls fn(item) from the first item to the last; does nothing while disabled.
    template <class Fn>
    void WalkForward(Fn&& fn)
    {
        if (!enabled_) return;
        Begin();
        for (size_t i = 0; i < items_.size(); ++i) fn(items_[i]);
        End();
    }
    // Calls fn(item) from the last item to the first, enabled or not.
    template <class Fn>
    void WalkBackward(Fn&& fn)
    {
        Begin();
        for (size_t i = items_.size(); i-- > 0;) fn(items_[i]);
        End();
    }

    size_t GetCount() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    T* operator[](size_t index) const { return index < items_.size() ? items_[index] : nullptr; }
    const std::vector<T*>& Items() const { return items_; }

    bool IsWalking() const { return walkDepth_ > 0; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool GetOwnsItems() const { return ownsItems_; }
    void SetOwnsItems(bool on) { ownsItems_ = on; }

private:
    struct PendingRemove {
        T* item;
        bool deleteItem;
    };

    void Begin() { ++walkDepth_; }
    // Only the outermost walk applies the queues, so an inner walk never changes the vector
    // under an outer one.
    void End()
    {
        if (--walkDepth_ > 0) return;
        std::vector<T*> adds;
        adds.swap(pendingAdds_);
        for (T* item : adds) items_.push_back(item);
        std::vector<PendingRemove> removes;
        removes.swap(pendingRemoves_);
        for (const PendingRemove& r : removes) Remove(r.item, r.deleteItem);
    }

    std::vector<T*> items_;
    std::vector<T*> pendingAdds_;
    std::vector<PendingRemove> pendingRemoves_;
    bool ownsItems_;
    bool enabled_ = true;
    int walkDepth_ = 0;
};

} // namespace num
