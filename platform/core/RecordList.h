#pragma once
// An ordered list of authored records (levels, vehicles). Records are shared
// objects so that a record is known by identity: two records with the same
// contents still sit at different positions, and a component that keeps a
// record (the selected level) never holds a dangling pointer.

#include <memory>
#include <vector>

template <typename T>
class RecordList {
public:
    using Record = T;

    std::vector<std::shared_ptr<T>> items;

    int Count() const { return static_cast<int>(items.size()); }
    // Null for a position outside 0..Count()-1: content never makes the game read out of bounds.
    std::shared_ptr<T> At(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return items[static_cast<size_t>(index)];
    }
    // Position of that very record, or -1.
    int IndexOf(const T* record) const {
        if (!record) return -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].get() == record) return static_cast<int>(i);
        return -1;
    }
    std::shared_ptr<T> Add(T record = {}) {
        items.push_back(std::make_shared<T>(std::move(record)));
        return items.back();
    }
};
