#pragma once

#include "arlink/KELDAK_Data.h"

#include <cstring>

namespace arlink::detail {

// Copies the start of a raw packet into a record; record bytes beyond the packet stay zero.
template <typename Record> void copyRecord(const KELDAK_Data& data, Record& record) {
    std::memset(&record, 0, sizeof record);
    const std::size_t count = data.size() < sizeof record ? data.size() : sizeof record;
    if (count != 0) {
        std::memcpy(&record, data.data(), count);
    }
}

// Copies count whole records of the given size from offset, as far as the packet holds them.
template <typename Item>
std::vector<Item> copyItems(const KELDAK_Data& data, std::size_t offset, std::uint64_t count) {
    std::vector<Item> items;
    if (data.size() <= offset) {
        return items;
    }
    const std::uint64_t fits = (data.size() - offset) / sizeof(Item);
    if (count > fits) {
        count = fits;
    }
    items.resize(static_cast<std::size_t>(count));
    if (count != 0) {
        std::memcpy(items.data(), data.data() + offset, static_cast<std::size_t>(count) * sizeof(Item));
    }
    return items;
}

} // namespace arlink::detail
