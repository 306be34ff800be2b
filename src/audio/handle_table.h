// Objects reached through u32 handles: the low bits name a slot, the high bits its generation,
// which changes whenever the slot is emptied, so a stale handle never reaches a new object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

template <typename T>
class HandleTable {
public:
    static constexpr uint32_t kIndexBits = 12;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    static constexpr uint32_t kMaxSlots = kIndexMask;  // index 0 is never used: handle 0 means none
    static constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

    // The new object's handle; 0 when every slot is taken.
    uint32_t Add(std::unique_ptr<T> item)
    {
        uint32_t index = 0;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots) return 0;
            slots_.push_back(Slot{});
            index = static_cast<uint32_t>(slots_.size());
        }
        Slot& slot = slots_[index - 1];
        slot.item = std::move(item);
        ++count_;
        return (slot.generation << kIndexBits) | index;
    }

    T* Find(uint32_t handle) const
    {
        const Slot* slot = SlotOf(handle);
        return slot ? slot->item.get() : nullptr;
    }

    // Takes the object out; the handle (and every copy of it) is dead from now on.
    std::unique_ptr<T> Remove(uint32_t handle)
    {
        Slot* slot = const_cast<Slot*>(SlotOf(handle));
        if (!slot) return nullptr;
        std::unique_ptr<T> item = std::move(slot->item);
        slot->generation = (slot->generation + 1) & kGenerationMask;
        if (slot->generation == 0) slot->generation = 1;
        free_.push_back(handle & kIndexMask);
        --count_;
        return item;
    }

    // Calls f(handle, object) for every object, in slot order.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].item) f((slots_[i].generation << kIndexBits) | static_cast<uint32_t>(i + 1), *slots_[i].item);
        }
    }

    std::vector<uint32_t> Handles() const
    {
        std::vector<uint32_t> out;
        ForEach([&](uint32_t h, const T&) { out.push_back(h); });
        return out;
    }

    size_t Size() const { return count_; }

private:
    struct Slot {
        uint32_t generation = 1;
        std::unique_ptr<T> item;
    };

    const Slot* SlotOf(uint32_t handle) const
    {
        const uint32_t index = handle & kIndexMask;
        if (index == 0 || index > slots_.size()) return nullptr;
        const Slot& slot = slots_[index - 1];
        if (!slot.item || slot.generation != (handle >> kIndexBits)) return nullptr;
        return &slot;
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t count_ = 0;
};

}  // namespace audio
